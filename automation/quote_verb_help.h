#pragma once
// What the DFM console tells a user about its verbs: `help` lists every verb of the verb table
// with its arguments, `help VERB` shows one verb with what it does and an example line made from
// the loaded board (a layer that holds data, a drill layer, the cursor position in the current
// units). Arguments are separated by commas, as the console reads them; <...> stands for a value,
// {A|B} for one of the words, [...] for what may be left out. Reads the job's layers and the
// cursor; changes nothing. User-interface thread only.

#include "platform/CString.h"

// The console's greeting line: how to get the list of verbs.
extern const char* const k_quote_help_hint;

// Whether the line asks for help ("help", "?", "help VERB", "? VERB"; case ignored); the verb
// asked about goes to *verb (empty for the whole list).
bool is_quote_help_request(const CString& line, CString* verb);

// The whole list: one line per verb with its arguments.
CString quote_help_text();
// One verb (case ignored): its arguments, what it does and an example on the loaded board; for
// a word that is no verb, says so and how to get the list.
CString quote_verb_help_text(const char* verb);

// The arguments of a verb as help shows them; null for a word that is no verb.
const char* quote_verb_arguments(const char* verb);
// The example line of a verb on the loaded board (empty for a word that is no verb).
CString quote_verb_example(const char* verb);
