#pragma once
// An update service of the user's own for Help > Check For Updates: the address kept in the
// profile value "Settings"/"UpdateAddress" (Help > Update Service Address...; empty: none), asked
// in place of the query program. The question is a GET of the address with the query
// "p=<short name>&v=<version>" (both base64, then percent-encoded, as the maker's update page
// takes them); the answer's first word is the latest version, a word holding "Error" means the
// service cannot tell, as the query program answers. Only http and https addresses are asked;
// what the service sends is read as that one word and never saved or run. When a newer version
// exists, the same address with its query opens in the desktop's browser. User-interface thread
// only: the question is waited for (with a time limit) in a local event loop.

#include "platform/CString.h"

struct PRODUCT_INFO;

inline constexpr const char* k_update_address_value = "UpdateAddress";

// The address kept under the product's profile key; empty when none is set.
CString update_service_address(const CString& profile_key);
// Keeps the address (trimmed; empty removes the service).
void set_update_service_address(const CString& profile_key, const CString& address);
// Whether the text is an http or https address with a host.
bool is_update_address(const char* address);
// The address with the product's query, joined with '?' or with '&' when it has a query already.
CString update_address_query(const char* address, const PRODUCT_INFO& product);
// GETs the url within timeout_ms: the answer word (read_version_answer); empty when the service
// could not be reached, answered with an HTTP error, or sent nothing usable.
CString ask_update_address(const char* url, int timeout_ms);
