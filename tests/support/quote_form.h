#pragma once
// The quote form of the tests that drive its interpreter headless: one form working in a
// private folder, made by `open`, taken down with the window hooks by `close`; `run` sends one
// command line and gives back the request with its answer.

#include "automation/quote_data.h"
#include "support/foundation_test_folder.h"

#include <memory>
#include <string>

class QuoteForm {
public:
    // A new form working in `folder`; the process's `quote` is this form until `close`.
    void open(const TestFolder& folder) {
        data_ = std::make_unique<QUOTE_DATA>();
        quote = data_.get();
        quote->work_folder = CString((folder.path().string() + "/").c_str());
    }
    void close() {
        data_.reset();
        quote = nullptr;
        g_quote_hooks = QUOTE_HOOKS();
    }
    COMMAND_REQUEST run(const std::string& line) const {
        COMMAND_REQUEST request;
        request.command = line.c_str();
        data_->process_cmd(request);
        return request;
    }

private:
    std::unique_ptr<QUOTE_DATA> data_;
};
