/*
 * Translates between the net box's text and the net word in g_selection_state. Tokens are read
 * from left to right into one word: a number or name replaces the net part, and flag tokens add
 * bits in the low six.
 */
#include "app/current_net_text.h"

#include "database/net_names.h"
#include "foundation/messages.h"
#include "view/selection_state.h"

#include <cctype>
#include <cstdlib>

int32_t net_word_of_text(const CString& text) {
    int32_t word = -64;
    const std::string all = text.str();
    size_t at = 0;
    while (at < all.size()) {
        const size_t start = all.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(all.find(' ', start), all.size());
        at = end;
        const std::string token = all.substr(start, end - start);
        // Flags read so far survive a later net number: "S/C 5" gives 5 * 64 + 16 = 336, the same
        // as "5 S/C".
        const int32_t flags = word & 63;
        bool digits = true;
        for (char c : token)
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits) {
            // More digits than any net number has can only be too large.
            const long long number =
                token.size() > 10 ? k_net_number_limit : std::strtoll(token.c_str(), nullptr, 10);
            // A number of 2^25 or more, times 64, would overflow int32.
            if (number >= k_net_number_limit)
                break;
            word = int32_t(number) * 64 + flags;
        } else if (token == "N/C") {
            // On the starting -64 this gives -32, whose number part is still -1; the step after
            // the loop makes it -96, number part -2.
            word |= k_net_no_connection;
        } else if (token == "S/C") {
            word |= k_net_short_circuit;
        } else if (int32_t id = 0; net_number_of_name(token.c_str(), &id)) {
            word = id * 64 + flags;
        } else {
            sound_warning_beep();
            show_status("Net '%s' does not exist", token.c_str());
        }
    }
    // Flags alone name no net: "several" keeps them.
    if ((word >> 6) == -1 && (word & 63) != 0)
        word = -128 + (word & 63);
    return word;
}

void set_current_net_from_text(bool apply, CString& text) {
    if (apply)
        g_selection_state.net = net_word_of_text(text);
    // Rebuilt from the stored word, so without apply the typed text is discarded.
    text = net_word_text(g_selection_state.net, false);
}
