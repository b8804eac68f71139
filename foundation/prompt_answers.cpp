#include "foundation/prompt_answers.h"

#include <map>
#include <string>
#include <strings.h>

namespace {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, CString, NoCase>& answers() {
    static std::map<std::string, CString, NoCase> map;
    return map;
}

} // namespace

std::optional<CString> prompt_answer(const CString& caption) {
    const auto it = answers().find(caption.GetString());
    if (it == answers().end())
        return std::nullopt;
    return it->second;
}

PROMPT_ANSWER_SCOPE::PROMPT_ANSWER_SCOPE(const CString& caption, const CString& answer)
    : caption_(caption), previous_(prompt_answer(caption)) {
    answers()[caption.GetString()] = answer;
}

PROMPT_ANSWER_SCOPE::~PROMPT_ANSWER_SCOPE() {
    if (previous_)
        answers()[caption_.GetString()] = *previous_;
    else
        answers().erase(caption_.GetString());
}
