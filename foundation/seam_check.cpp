#include "foundation/seam_check.h"

#include "foundation/messages.h"
#include "foundation/number_text.h"

namespace {

struct Seam {
    const char* name;
    SeamUnfilled unfilled;
};

std::vector<Seam>& seams() {
    static std::vector<Seam> list;
    return list;
}

} // namespace

SeamRegistration::SeamRegistration(const char* seam, SeamUnfilled unfilled) {
    seams().push_back(Seam{seam, unfilled});
}

std::vector<CString> unfilled_seam_entries(SeamProgram program) {
    std::vector<CString> result;
    for (const Seam& seam : seams())
        for (const char* entry : seam.unfilled(program))
            result.push_back(CString(seam.name) + "." + entry);
    return result;
}

std::vector<CString> registered_seams() {
    std::vector<CString> names;
    for (const Seam& seam : seams())
        names.emplace_back(seam.name);
    return names;
}

CString seam_check_failure(SeamProgram program) {
    CString text;
    for (const Seam& seam : seams())
        for (const char* entry : seam.unfilled(program)) {
            if (!text.IsEmpty())
                text += "\n";
            text += format_cstring("The program cannot start: the seam %s has no entry %s",
                                   seam.name, entry);
        }
    return text;
}

bool check_seams_at_start(SeamProgram program) {
    const CString failure = seam_check_failure(program);
    if (failure.IsEmpty())
        return true;
    show_error("%s", failure.GetString());
    return false;
}
