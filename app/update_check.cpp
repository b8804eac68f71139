/*
 * Finds out whether a newer version exists and leads the user to the update page. An answer word
 * comes from the user's own service or from a query program run as a child process, and
 * version_answer_result turns either into 1, 0 or -1. The automatic check runs as a queued job and
 * stays silent unless the result is 1, while the menu command reports each outcome. Both record
 * the day of the check in the profile, which update_check_due later weighs against the reminder
 * setting.
 */
#include "app/update_check.h"

#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"
#include "app/PRODUCT_INFO.h"
#include "app/ShellHooks.h"
#include "app/dialogs/CUpdateDlg.h"
#include "app/dialogs/text_dialogs.h"
#include "app/modal_dialogs.h"
#include "app/sibling_programs.h"
#include "app/startup_settings.h"
#include "app/update_address.h"
#include "foundation/MAIN_THREAD_QUEUE.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/program_answers.h"
#include "foundation/programs.h"
#include "foundation/url_text.h"
#include "platform/CRegistry.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A static inside a function, so it exists from the first use on; update_query_program reads it
// and set_update_query_program writes it.
CString& query_program_override() {
    static CString path;
    return path;
}

CString settings_key(const CString& profile_key) {
    return profile_key + "\\Settings";
}

void store_check_day(const CString& profile_key) {
    CRegistry().SetDword(settings_key(profile_key), "CheckForUpdate", uint32_t(today_day_number()));
}

// In this code 2 turns the automatic check off, 0 means every 30 days and other values mean every
// 7 days.
int reminder() {
    return g_app_settings.get(startup_field::update_reminder);
}

// How long the automatic check and Check For Updates wait for an update service of the user's
// own.
constexpr int k_manual_ask_ms = 15000;
constexpr int k_automatic_ask_ms = 5000;

// The latest version from the update service at `address`: 1 newer, 0 current, -1 unknown.
int ask_service(const CString& address, const PRODUCT_INFO& product, int timeout_ms) {
    CWaitCursor wait;
    const CString answer = ask_update_address(update_address_query(address, product), timeout_ms);
    return version_answer_result(answer, product.version);
}

void open_service_page(const CString& address, const PRODUCT_INFO& product) {
    const CString page = update_address_query(address, product);
    // When the browser cannot be opened, the address is shown as text so that the user can still
    // reach the page.
    if (!CMainFrame::open_url(QString::fromUtf8(page.GetString())))
        show_info("A newer version of %s is available: see %s", g_app_title.GetString(),
                  page.GetString());
}

} // namespace

CString update_query_url(const PRODUCT_INFO& product) {
    CString name = product.short_name;
    CString version = product.version.text();
    base64_encode_in_place(name);
    base64_encode_in_place(version);
    return format_cstring("https://%s/Updates/GetUpdates.aspx?p=%s&v=%s", k_update_server,
                          percent_encode(name).GetString(), percent_encode(version).GetString());
}

int version_answer_result(const CString& answer, const VERSION_NUMBER& running) {
    if (answer.IsEmpty() || answer == "?")
        return -1;
    // An answer that is no version tells nothing about the latest one.
    if (!is_version_word(answer))
        return -1;
    VERSION_NUMBER latest;
    latest.parse(answer);
    // With 5.2.0 running, an answer of 5.3.0 gives 1, while 5.2.0 or 5.1.0 gives 0: a program
    // newer than the published version counts as current.
    return running.is_older_than(latest) ? 1 : 0;
}

CString update_query_program() {
    const CString& chosen = query_program_override();
    return chosen.IsEmpty() ? program_file_path(k_update_query_program) : chosen;
}

void set_update_query_program(const char* path) {
    // Null or an empty path drops the override, and update_query_program falls back to the default
    // name.
    query_program_override() = path ? path : "";
}

CString query_latest_version(uint32_t product_code, const char* program) {
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // program.
    if (!std::filesystem::is_regular_file(program, ec))
        return "?";
    CString temp;
    // One temporary file serves both ways: the product code is written into it, and the program
    // replaces that with its answer.
    make_unique_temp_file_name(temp, "txt");
    if (temp.IsEmpty())
        return CString();
    if (std::FILE* f = std::fopen(temp, "wb")) {
        std::fprintf(f, "%u", product_code);
        // Closed before the program starts, so the buffered digits are in the file when the
        // program reads it.
        std::fclose(f);
    }
    CString answer;
    // A negative result means the program did not run; the answer then stays empty, which
    // version_answer_result reports as -1.
    if (run_and_wait(program, {temp}, true) >= 0) {
        std::ifstream in(temp.GetString(), std::ios::binary);
        std::string bytes;
        bytes.resize(4096);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        // Cut to the bytes really read, since a short file fills only the start of the 4096-byte
        // buffer.
        bytes.resize(size_t(in.gcount()));
        answer = read_version_answer(bytes.data(), bytes.size());
    }
    // Reached whether or not the program ran, so the temporary file is removed in both cases.
    remove_temp_file(temp);
    return answer;
}

CString no_update_service_text(const PRODUCT_INFO& product) {
    return format_cstring(
        "This build of %s has no update service: the query program %s is not installed beside "
        "it.\nA check would ask it for the latest version of %s %s (product code %u) and, when a "
        "newer one exists, open %s\nHelp > Update Service Address names an update service of your "
        "own instead.",
        g_app_title.GetString(), update_query_program().GetString(), product.short_name.GetString(),
        product.version.text().GetString(), unsigned(product.product_code),
        update_query_url(product).GetString());
}

int check_latest_version(const PRODUCT_INFO& product) {
    CWaitCursor wait;
    const CString answer =
        query_latest_version(uint32_t(product.product_code), update_query_program());
    return version_answer_result(answer, product.version);
}

int64_t today_day_number() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Integer division drops the part day: 172799 seconds give day 1 and 172800 give day 2. Days
    // therefore change at midnight UTC, not local time.
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() / 86400;
}

bool update_check_due(int reminder_value, int64_t last_day, int64_t today) {
    const int interval = reminder_value == 0 ? 30 : 7;
    // With a last check on day 20000, the next is due from day 20030 for reminder 0 and from day
    // 20007 otherwise. Today being 19999 also makes it due, so a clock once set ahead cannot block
    // checks for long. Value 2 has no special meaning here; schedule_update_check turns it away
    // beforehand.
    return last_day == 0 || today < last_day || last_day + interval <= today;
}

void schedule_update_check(const PRODUCT_INFO& product, const CString& profile_key) {
    if (reminder() == 2)
        return;
    // The job runs after this function has returned, so it holds its own copies of the product and
    // the key.
    MAIN_THREAD_QUEUE::instance().post([product, profile_key] {
        uint32_t last = 0;
        CRegistry().GetDword(settings_key(profile_key), "CheckForUpdate", last);
        if (!update_check_due(reminder(), int64_t(last), today_day_number()))
            return true;
        // Stored before asking, so a check that fails or gets no answer still uses up the interval
        // and is not repeated at every start.
        store_check_day(profile_key);
        const CString address = update_service_address(profile_key);
        // An address that is empty or unusable leads to the query program without a message,
        // whereas the menu command reports an unusable one as an error.
        if (is_update_address(address)) {
            if (ask_service(address, product, k_automatic_ask_ms) == 1)
                open_service_page(address, product);
        } else if (check_latest_version(product) == 1 && shell_hooks().post_frame_command) {
            // The page is opened by the handler of 33759, registered below, once the frame
            // receives the posted command.
            shell_hooks().post_frame_command(33759);
        }
        return true;
    });
}

void register_update_commands(CommandRouter& router, const PRODUCT_INFO& product,
                              const CString& profile_key) {
    // The handlers stay in the router after this function returns, so they capture copies and not
    // references.
    router.add(CommandRouter::Application, 33358, [product, profile_key] {
        // An update service of the user's own comes first.
        const CString address = update_service_address(profile_key);
        // Each path through this block returns: once an address is set, the query program is not
        // asked, even if the service gives no version.
        if (!address.IsEmpty()) {
            if (!is_update_address(address)) {
                show_error("The update service address %s is not an http or https address",
                           address.GetString());
                return;
            }
            // Stored only after the address has passed the test, so a rejected address does not
            // count as a check.
            store_check_day(profile_key);
            switch (ask_service(address, product, k_manual_ask_ms)) {
            case 0:
                show_info("You are running the latest version of the software.\nPlease check "
                          "back soon.");
                break;
            case 1:
                open_service_page(address, product);
                break;
            default:
                show_error("Could not determine the latest version available.\nThe update "
                           "service %s gave no version",
                           address.GetString());
            }
            return;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(update_query_program().GetString(), ec)) {
            // Nothing was asked: the day of the last check stays.
            show_info("%s", no_update_service_text(product).GetString());
            return;
        }
        store_check_day(profile_key);
        switch (check_latest_version(product)) {
        case 0:
            show_info("You are running the latest version of the software.\nPlease check back "
                      "soon.");
            break;
        case 1:
            if (shell_hooks().post_frame_command)
                shell_hooks().post_frame_command(33759);
            break;
        default:
            show_error("Could not determine the latest version available.\nPlease contact "
                       "Korvath technical support");
        }
    });
    router.add(CommandRouter::Application, 33759, [product] {
        const CString url = update_query_url(product);
        if (CMainFrame::open_url(QString::fromUtf8(url.GetString())))
            return;
        // The dialog is the fallback for when no browser could be opened; it shows the address and
        // also brings back a reminder choice.
        CUpdateDlg dialog(format_cstring("Software updates for %s", g_app_title.GetString()), url,
                          reminder(), g_main_frame);
        run_modal(dialog);
        g_app_settings.set(startup_field::update_reminder, uint8_t(dialog.reminder()));
    });
    router.add(
        CommandRouter::Application, 33984,
        [product, profile_key] {
            if (reminder() != 2) {
                g_app_settings.set(startup_field::update_reminder, uint8_t(2));
            } else {
                // The setting must change before the call below, which returns at once while the
                // reminder is 2. Switching on gives the 30-day interval, whatever was set before
                // the reminder was turned off.
                g_app_settings.set(startup_field::update_reminder, uint8_t(0));
                schedule_update_check(product, profile_key);
            }
        },
        [](CCmdUI& ui) { ui.SetCheck(reminder() != 2); });
    // Help > Update Service Address...: an http or https address, or nothing (no service).
    router.add(CommandRouter::Application, k_cmd_update_service_address, [profile_key] {
        CString address = update_service_address(profile_key);
        // Repeats until the text is empty or valid; cancelling leaves the stored address as it
        // was. The same variable goes back to the prompt, so a rejected address can be corrected
        // and need not be retyped.
        for (;;) {
            if (!PromptText("Update Service Address (empty: none)", address))
                return;
            address.Trim();
            if (address.IsEmpty() || is_update_address(address))
                break;
            show_error("The update service address %s is not an http or https address",
                       address.GetString());
        }
        // An empty text is stored too, and that is how the service is removed.
        set_update_service_address(profile_key, address);
        if (address.IsEmpty())
            show_status("No update service: Check For Updates asks the query program");
        else
            show_status("Check For Updates asks %s", address.GetString());
    });
}
