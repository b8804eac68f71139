#include "components/PackageStore.h"

#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"

#include <map>
#include <stdexcept>

namespace KRV {

PackageStore g_packages;

int PackageStore::find_by_name(const char* name) const {
    for (size_t i = 0; i < packages.size(); ++i)
        if (packages[i]->name.CompareNoCase(name ? name : "") == 0)
            return static_cast<int>(i);
    return -1;
}

void PackageStore::clear() {
    packages.clear();
    current = -1;
}

void PackageStore::read_proto(const void* data, size_t size) {
    KRVProto::Packages message;
    if (!parse_message_bytes(message, data, size))
        throw std::runtime_error("Failed to parse packages");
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
        map[i] = static_cast<uint32_t>(g_packages.packages.size());
        g_packages.packages.push_back(std::move(incoming[i]));
        ++added;
    }
    incoming.clear();
    return added;
}

} // namespace KRV
