#pragma once
// The update check: asks an update service of the user's own (update_address.h) when one is set,
// else the maker's query program beside this program, for the latest version and, when it is
// newer than the running one, opens the update page. With neither, Check For Updates says that
// this build has no update service and what a check would ask.
//
// The query program ("GetLatestVersion" in the program's folder) is started with an argument
// list, never a shell: it gets the path of a temporary file holding the product code as decimal
// text and answers by writing the latest version there (its first word counts; a word holding
// "Error" means it could not tell). The day of the last check is kept in the profile value
// "Settings"/"CheckForUpdate" (days since 1 January 1970; 0 or missing: never), and the reminder
// interval in the settings field startup_field::update_reminder. Only the service of the user's
// own is asked over the network, and only for a version word. User-interface thread only (the
// query is waited for with the wait cursor); nothing throws.

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>

class CommandRouter;
struct PRODUCT_INFO;
struct VERSION_NUMBER;

inline constexpr const char* k_update_query_program = "GetLatestVersion";
inline constexpr const char* k_update_server = "updates.quillon.example";

// https://<server>/Updates/GetUpdates.aspx?p=<short name>&v=<major.minor.build>, both values
// base64 and then percent-encoded (so '+', '/', '=' and the line breaks survive the query).
CString update_query_url(const PRODUCT_INFO& product);

// 1 when the answer names a newer version than the running one, 0 when the running one is as
// new, -1 when the answer is "?", empty, or no version (is_version_word).
int version_answer_result(const CString& answer, const VERSION_NUMBER& running);

// Runs the query program with the product code: its answer, "?" when the program is not there,
// empty when its answer holds "Error" or it could not be run.
CString query_latest_version(uint32_t product_code, const char* program);
// The query program's path: beside this program unless a test named another.
CString update_query_program();
void set_update_query_program(const char* path);
// What Check For Updates says when no query program is installed (this build has no update
// service): what a check would ask (the product, its version and code) and which page it would
// open.
CString no_update_service_text(const PRODUCT_INFO& product);
// 1 newer version available, 0 current, -1 unknown (with the wait cursor).
int check_latest_version(const PRODUCT_INFO& product);

// Whole days since 1 January 1970 of now.
int64_t today_day_number();
// Whether the automatic check is due: never checked, a last check in the future (the clock was
// set back), or the interval (30 days Monthly, 7 otherwise) has passed.
bool update_check_due(int reminder, int64_t last_day, int64_t today);

// The automatic check as one job of the main-thread queue, unless the reminder is Never.
// profile_key is the product's profile key; the job stores the day and, when a newer version
// exists, posts command 33759 to the main frame; nothing is shown otherwise.
void schedule_update_check(const PRODUCT_INFO& product, const CString& profile_key);
// Help > Update Service Address... (update_address.h).
inline constexpr unsigned k_cmd_update_service_address = 34201;

// Help > Check For Updates (33358), the update page (33759), Help > Update Reminder (33984) and
// Help > Update Service Address... . Check For Updates asks the update service of the user's own
// when one is set, else the query program; without either it says that this build has no update
// service.
void register_update_commands(CommandRouter& router, const PRODUCT_INFO& product,
                              const CString& profile_key);
