#include "foundation/MESSAGE_SCOPE.h"

#include "foundation/CamErrorMessages.h"
#include "foundation/messages.h"

MESSAGE_SCOPE* g_message_scope = nullptr;

MESSAGE_SCOPE::MESSAGE_SCOPE() {
    if (g_message_scope)
        return;
    g_message_scope = this;
    shown_once_ = std::make_unique<std::bitset<199>>();
    g_last_warning_code = 0;
    g_last_error_code = 0;
    error_messages_ = std::make_unique<CamErrorMessages>();
}

MESSAGE_SCOPE::~MESSAGE_SCOPE() {
    if (g_message_scope == this)
        g_message_scope = nullptr;
}

void MESSAGE_SCOPE::remember_answer(int code, int answer) {
    answers_[code] = answer;
}

int MESSAGE_SCOPE::find_answer(int code) const {
    auto it = answers_.find(code);
    return it == answers_.end() ? -1 : it->second;
}

bool MESSAGE_SCOPE::test_and_set_shown(int code) {
    if (!shown_once_ || code < 0 || code >= static_cast<int>(shown_once_->size()))
        return false;
    bool was_set = shown_once_->test(code);
    shown_once_->set(code);
    return was_set;
}
