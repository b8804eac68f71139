#pragma once
// The component records of an ODB++ components file (one per component layer of a product):
// "CMP" lines start a component, "PRP" lines give its properties, "UNITS=MM" switches from
// inches to millimetres. The ODB++ import places the records it is handed.

#include <functional>
#include <map>
#include <memory>

namespace KRV {

class ComponentInfo;
class IErrorMessages;

// Reads the file and hands each record to `take`, which takes ownership. `package_map` maps the
// product's package indexes to the store's (what merging the product's packages returned); an
// index it lacks, or whose package has an empty box, warns "Unknown package ID" once and uses
// the package "Default footprint" (added to the store once). A file that cannot be opened is
// reported through `messages` ("Cannot read %s") and yields nothing. The records of a layer
// folder whose name holds "bot" are mirrored unless their mirror field says so. Too few fields
// or coordinates beyond the database end the reading with a std::runtime_error; the records
// handed over stay with the caller.
void read_odb_components(const char* path, const std::function<void(ComponentInfo*)>& take,
                         const std::map<int, uint32_t>& package_map, IErrorMessages& messages);

} // namespace KRV
