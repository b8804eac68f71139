#pragma once
// The job's package list: a component names its package by its position here (`packageId`).
// Read from and written to one KRVProto::Packages message (job-file record 31 and the package
// file). Emptied with the job. User-interface thread only.

#include "components/Package.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace KRV {

// The package browser (the window program's CPackageBrowser, handed to choose_package by the
// commands that ask for a package): the serialized store (KRVProto::Packages), the preselected
// index (negative: none) and the used package indexes as "%d" numbers separated by blanks.
// Answers the chosen index as text, negative for none, optionally followed by TAB "DeleteUnused".
using PACKAGE_VIEWER = std::function<std::string(const std::string& packages, int preselected,
                                                 const std::string& used)>;

class PackageStore {
public:
    std::vector<std::unique_ptr<Package>> packages;
    int32_t current = -1; // the package last created or chosen for CAM work
    int32_t last_cam_layer = 0; // the last layer the package commands drew on or read pins from
    lPOINT last_cam_origin{0, 0}; // where the package origin lies in that layer's data

    size_t size() const { return packages.size(); }
    bool empty() const { return packages.empty(); }
    // Null for an index beyond the list.
    const Package* find(uint32_t index) const {
        return index < packages.size() ? packages[index].get() : nullptr;
    }
    // Index of the first package of that name (ignoring case); -1 when none.
    int find_by_name(const char* name) const;
    void clear();

    // Shows the package browser (defined with the package commands, editing/package_commands.h):
    // preselects `preselected`, or with a negative one the package of the one selected
    // component; answers the chosen index, negative for none. An answer that asks for it
    // deletes the unused packages first.
    int choose_package(int preselected, const PACKAGE_VIEWER& viewer);

    // Parses one KRVProto::Packages and appends its packages in order. Throws
    // std::runtime_error("Failed to parse packages") and appends nothing when the bytes are not
    // one valid message within the reader's limits.
    void read_proto(const void* data, size_t size);
    // The list as one serialised KRVProto::Packages; false when it could not be serialised.
    bool write_proto(std::string& out) const;

    // Index of the first package whose pins cover the same area as the offered one's; the
    // offered package then stays with the caller (returned null). Otherwise it is appended
    // and its new index returned.
    int add_unique(std::unique_ptr<Package>& package);
    // Appends the built-in default package (a 3 mm square with a question mark for pins)
    // under the name; returns its index.
    int add_default_package(const char* name);

    // The package file (krvpkg): the store as one KRVProto::Packages. Throws
    // std::runtime_error naming the path when the file cannot be written; the old file stays.
    void save_proto_file(const char* path) const;
    // Appends the packages of a package file; "Failed to parse packages" when it cannot be
    // read or parsed (nothing appended).
    void load_proto_file(const char* path);

    // The package text file (ODB++ EDA package records). Reading appends the packages of the
    // stream (a file that cannot be opened reads as empty); errors are std::runtime_error
    // with the record that was expected. Writing goes through a temporary file and throws on
    // failure; lines end with CR LF. `stamp` is the text of the first comment line.
    void read_odb_file(const char* path);
    void read_odb_stream(std::istream& in);
    void write_odb_file(const char* path) const;
    void write_odb_stream(std::ostream& out, const char* stamp) const;
};

// The job's package store.
extern PackageStore g_packages;
// Index of the job's first package of that name (ignoring case); -1 when none.
inline int find_package_by_name(const char* name) {
    return g_packages.find_by_name(name);
}

// Merges packages read from elsewhere into g_packages: a package whose name (exact) is already
// there maps to that index and is dropped; any other is appended. map[i] receives the store
// index of incoming package i. Returns the number appended.
int merge_packages(std::vector<std::unique_ptr<Package>>& incoming, std::vector<uint32_t>& map);

// Writes the bytes through a temporary file beside the target; std::runtime_error "Cannot write
// <path>: <reason>" on failure, the old file then kept.
void write_file_or_throw(const char* path, const std::string& bytes);

// The package imports: each reads the whole file into a temporary store, then merges it into
// g_packages; g_packages is unchanged when reading fails. Return the number of packages added.
int import_proto_file(const char* path);
int import_odb_file(const char* path);
int import_kicad_file(const char* path);
// By extension: krvpkg the package file, kicad_mod a footprint, anything else package text.
int import_package_file(const char* path);
// The import of one file by the commands: progress "Importing <file name>", the new packages
// added to count; a file that cannot be read gives a warning naming it and the reason, adds
// nothing and answers false.
bool import_package_file(const char* path, int& count);
// Writes g_packages to a file: the package file (own_format) or the package text file, with the
// progress text "Exporting" and, once the file is written, the information "Exported to "<path>"".
// A failed write throws before any success text (the old file stays).
void export_packages(const char* path, bool own_format);

} // namespace KRV
