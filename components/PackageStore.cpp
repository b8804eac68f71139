/*
 * Keeps the job's packages in g_packages and moves them to and from files. A krvpkg import parses
 * into a temporary PackageStore, and merge_packages then moves the packages with new names into
 * g_packages. Packages are referred to by position, so additions go to the end and existing
 * indexes stay valid. Errors travel as exceptions up to the import_package_file overload that
 * takes a count, which turns them into a warning; export_packages lets them through to its caller.
 */
#include "components/PackageStore.h"

#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"
#include "database/import_take_back.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/AtomicOutputFile.h"
#include "polysets/GRP_QT.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>


namespace KRV {

PackageStore g_packages;

// A linear scan in store order; a null name is compared as empty text.
int PackageStore::find_by_name(const char* name) const {
    for (size_t i = 0; i < packages.size(); ++i)
        if (packages[i]->name.CompareNoCase(name ? name : "") == 0)
            return static_cast<int>(i);
    return -1;
}

void PackageStore::clear() {
    packages.clear();
    // current is an index into packages, so it must not outlive the list.
    current = -1;
    last_cam_layer = 0;
    last_cam_origin = lPOINT{0, 0};
}

void PackageStore::read_proto(const void* data, size_t size) {
    KRVProto::Packages message;
    if (!parse_message_bytes(message, data, size))
        throw std::runtime_error("Failed to parse packages");
    // Conversion fills a local list first, so an exception from it leaves packages untouched.
    std::vector<std::unique_ptr<Package>> read;
    read.reserve(static_cast<size_t>(message.packages_size()));
    for (const KRVProto::Package& p : message.packages()) {
        auto package = std::make_unique<Package>();
        package->from_proto(p);
        read.push_back(std::move(package));
    }
    for (auto& p : read)
        packages.push_back(std::move(p));
}

bool PackageStore::write_proto(std::string& out) const {
    KRVProto::Packages message;
    for (const auto& p : packages)
        p->to_proto(*message.add_packages());
    return serialize_message(message, out);
}

// Compares pin geometry only, so a package with another name or outline still counts as a
// duplicate. The argument must not be null, and the caller's pointer is emptied only when the
// package is appended.
int PackageStore::add_unique(std::unique_ptr<Package>& package) {
    const std::unique_ptr<lPOLYGROUP_CHAIN> offered = package->pin_chain();
    for (size_t i = 0; i < packages.size(); ++i) {
        const std::unique_ptr<lPOLYGROUP_CHAIN> stored = packages[i]->pin_chain();
        if (group_chains_same_area(*offered, *stored))
            return static_cast<int>(i);
    }
    packages.push_back(std::move(package));
    return static_cast<int>(packages.size()) - 1;
}

void PackageStore::save_proto_file(const char* path) const {
    std::string bytes;
    if (!write_proto(bytes))
        throw std::runtime_error("Failed to serialize packages");
    write_file_or_throw(path, bytes);
}

void write_file_or_throw(const char* path, const std::string& bytes) {
    // Cleared so that an older error is not reported as the reason; if the failed write sets no
    // errno, the text for EIO is used.
    errno = 0;
    if (!write_file_atomically(path, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("Cannot write ") + (path ? path : "") + ": " +
                                 std::strerror(errno ? errno : EIO));
}

void PackageStore::load_proto_file(const char* path) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        throw std::runtime_error("Failed to parse packages");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("Failed to parse packages");
    read_proto(bytes.data(), bytes.size());
}

int import_proto_file(const char* path) {
    PackageStore read;
    read.load_proto_file(path);
    std::vector<uint32_t> map;
    return merge_packages(read.packages, map);
}

int import_package_file(const char* path) {
    if (has_any_extension(path, "krvpkg", nullptr))
        return import_proto_file(path);
    if (has_any_extension(path, "kicad_mod", nullptr))
        return import_kicad_file(path);
    return import_odb_file(path);
}

bool import_package_file(const char* path, int& count) {
    const CString name = file_name_of(path ? path : "");
    show_progress("Importing %s", name.GetString());
    // A file that fails part-way leaves the store and the job as they were.
    IMPORT_SCOPE scope;
    if (!scope.saved())
        return false;
    try {
        // An exception leaves count unchanged, since the addition happens after the import
        // returns.
        count += import_package_file(path);
        return scope.keep_if(true);
    } catch (const std::exception& e) {
        show_warning_text(0, true, "Cannot import packages from \"%s\":\n%s", name.GetString(),
                          e.what());
        return false;
    }
}

void export_packages(const char* path, bool own_format) {
    show_progress("Exporting");
    if (own_format)
        g_packages.save_proto_file(path);
    else
        g_packages.write_odb_file(path);
    show_info("Exported to \"%s\"", path ? path : "");
}

// Names are matched exactly here, case included, unlike find_by_name. With A, B, C stored and B, D
// incoming, B maps to 1 and D is appended at 3, so map becomes {1, 3} and the result is 1.
int merge_packages(std::vector<std::unique_ptr<Package>>& incoming, std::vector<uint32_t>& map) {
    std::map<std::string, uint32_t> by_name;
    for (size_t i = 0; i < g_packages.packages.size(); ++i)
        by_name[g_packages.packages[i]->name.GetString()] = static_cast<uint32_t>(i);
    map.assign(incoming.size(), 0);
    int added = 0;
    for (size_t i = 0; i < incoming.size(); ++i) {
        auto found = by_name.find(incoming[i]->name.GetString());
        if (found != by_name.end()) {
            map[i] = found->second;
            continue;
        }
        // The size before the push is the index the package is about to get.
        map[i] = static_cast<uint32_t>(g_packages.packages.size());
        g_packages.packages.push_back(std::move(incoming[i]));
        ++added;
    }
    // Drops the packages that matched a stored name along with the emptied pointers.
    incoming.clear();
    return added;
}

} // namespace KRV
