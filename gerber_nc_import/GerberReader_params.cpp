// Parameter blocks ("%...%") and X2 attributes of the Gerber reader.

#include "database/db_lengths.h"
#include "foundation/StringUtil.h"
#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "gerber_nc_import/FILE_FUNCTION.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/block_aperture.h"
#include "gerber_nc_import/outside_file_names.h"
#include "gerber_nc_import/reader_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The directives in the order they are looked for (the first that begins the statement).
enum DIRECTIVE : int {
    // The enumerators double as indexes into k_directives, so both lists must keep the same order
    // and length; -1 lies outside the table and stands for no match.
    k_dir_none = -1,
    k_dir_ad,
    k_dir_am,
    k_dir_fs,
    k_dir_ip,
    k_dir_lp,
    k_dir_mo,
    k_dir_if,
    k_dir_sr,
    k_dir_of,
    k_dir_sf,
    k_dir_mi,
    k_dir_ir,
    k_dir_ln,
    k_dir_tf,
    k_dir_sn,
    k_dir_to,
    k_dir_td_dot,
    k_dir_in,
    k_dir_as,
    k_dir_ic,
    k_dir_ta,
    k_dir_td,
    k_dir_lm,
    k_dir_lr,
    k_dir_ls,
    k_dir_ab,
};
// The nullptr ends the search loop in directive_of. "TD." stands ahead of "TD" because the
// two-letter entry would match the dotted form as well. The second letter of LM, LR and LS is also
// handed to ParseLoadTransform as its selector.
const char* const k_directives[] = {"AD", "AM", "FS",  "IP", "LP",  "MO", "IF",  "SR",  "OF",
                                    "SF", "MI", "IR",  "LN", "TF.", "SN", "TO.", "TD.", "IN",
                                    "AS", "IC", "TA.", "TD", "LM",  "LR", "LS",  "AB",  nullptr};

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

// Compared in ASCII, whatever the locale says of letters (a Turkish "i" is still "I").
bool starts_with_no_case(const CString& text, const char* prefix) {
    // The prefix must be given in capitals, since only the text's side is converted. A text
    // shorter than the prefix does not match.
    for (int i = 0; prefix[i]; ++i)
        if (i >= text.GetLength() || ascii_upper(text[i]) != prefix[i])
            return false;
    return true;
}

DIRECTIVE directive_of(const CString& statement) {
    // Every directive is two letters and an optional '.': the statement's first three
    // characters decide (attribute statements, one per object of an X2 file, come by the
    // thousand).
    const int n = statement.GetLength();
    // Characters past the end read as 0, which equals no letter in the table, so an empty or
    // one-letter statement falls through to k_dir_none.
    const char c0 = n > 0 ? ascii_upper(statement[0]) : 0;
    const char c1 = n > 1 ? ascii_upper(statement[1]) : 0;
    const char c2 = n > 2 ? statement[2] : 0;
    for (int k = 0; k_directives[k]; ++k) {
        const char* d = k_directives[k];
        // An entry without a third character accepts whatever follows its two letters; one with a
        // '.' needs the dot. "TF.Part" matches "TF.", while "TFPart" matches nothing.
        if (d[0] == c0 && d[1] == c1 && (d[2] == 0 || d[2] == c2))
            return DIRECTIVE(k);
    }
    return k_dir_none;
}

// "A<number>B<number>" in any order; missing values read as 0.
void parse_ab(const CString& text, double& a, double& b) {
    // For "A1.5B-2" this gives a = 1.5 and b = -2; for "B3" it gives a = 0 and b = 3. If a letter
    // is repeated, its last readable number wins.
    a = b = 0.0;
    const char* s = text.GetString();
    while (*s) {
        const char letter = char(std::toupper(static_cast<unsigned char>(*s)));
        ++s;
        if (letter != 'A' && letter != 'B')
            continue;
        const char* end = nullptr;
        const double v = c_strtod(s, &end);
        // When no usable number follows the letter, s stays just behind it and the scan goes on
        // from there, so a malformed value leaves that axis as it was.
        if (end != s && std::isfinite(v)) {
            (letter == 'A' ? a : b) = v;
            s = end;
        }
    }
}

std::vector<CString> split_commas(const CString& text) {
    std::vector<char> found;
    return split_any_of(text, ",", found);
}

} // namespace

// Collects the whole block first, cutting it at each '*', and only then acts on the statements in
// order. Returns false when the read must stop. Errors that reach this method as ParamAbort or
// KRV_EXCEPTION are turned into that result here and do not travel further.
bool GerberReader::ReadParameterBlock() {
    // The statements are read raw: attribute values keep their case and blanks; line ends
    // inside a block are not data.
    std::vector<CString> statements;
    CString statement;
    bool closed = false;
    uint32_t length = 0;
    for (;;) {
        const int c = text_stream_getc();
        if (c < 0)
            break;
        // Every character counts, line ends included, so a missing '%' cannot make the block
        // swallow an arbitrarily large file. The message quotes the first complete statement, or
        // the partial one if no '*' has been seen yet.
        if (++length > k_max_block_length)
            throw_block_too_long(statements.empty() ? statement.GetString()
                                                    : statements[0].GetString());
        if (c == '%') {
            closed = true;
            break;
        }
        if (c == '*') {
            statements.push_back(std::move(statement));
            // A moved-from string has no guaranteed content, so it is set to empty before the next
            // statement is collected.
            statement = CString();
            continue;
        }
        // Dropping line ends lets a statement run over several lines: "FSLA", a line break and
        // "X24Y24" join to "FSLAX24Y24".
        if (c == '\r' || c == '\n' || c == 0)
            continue;
        statement += char(c);
    }
    // A file cut short inside a parameter block (a macro definition half written) is named as
    // such: what follows would otherwise only show as missing data.
    if (!closed)
        note_problem(format_message(false, 81,
                                    "The file ends inside a parameter block "
                                    "(no closing '%')"));
    // Whatever follows the last '*' is unterminated. In "%FSLAX24Y24*MOIN%" the list holds
    // "FSLAX24Y24" and rest is "MOIN". Blanks alone do not count as a tail.
    CString rest = statement;
    rest.Trim();
    CString first = statements.empty() ? CString() : statements[0];
    first.TrimLeft();
    const bool is_macro = starts_with_no_case(first, "AM");
    try {
        if (!rest.IsEmpty()) {
            const int code = is_macro ? 42 : 43;
            note_problem(format_message(false, code, rest.GetString()));
            // The statements that did end in "*" are read; the default answer drops only the
            // unterminated tail, so that an unattended import keeps the rest of the file.
            if (!ask_warning(code, is_macro ? 2 : 1, rest.GetString()))
                return false;
            if (!is_macro)
                rest = CString();
        }
        for (size_t k = 0; k < statements.size(); ++k) {
            CString& s = statements[k];
            s.TrimLeft();
            // A macro's body is made of the statements behind its name, so it takes the remainder
            // of the block. For "AMRING*1,1,$1,0,0*" the name is "RING" and the body starts at
            // index k + 1. Passing those statements on to ProcessParameterStatement would misread
            // primitives as directives.
            if (starts_with_no_case(s, "AM")) {
                CString name = s.Mid(2);
                name.Trim();
                StoreMacro(name, statements, k + 1);
                break;
            }
            try {
                ProcessParameterStatement(s);
            } catch (const ParamAbort& a) {
                // Code -3 gives up this one statement and lets the block go on; other codes end
                // the block through the outer handler.
                if (a.code == -3)
                    continue;
                throw;
            }
            // An include ends its parameter block: what follows it there is not read.
            if (!pending_include_.IsEmpty())
                break;
        }
    } catch (const ParamAbort& a) {
        // Only positive codes still need a report. The -1 thrown by the parsing methods below
        // means the error has been shown already or the user chose to stop.
        if (a.code > 0)
            report_error(a.code, MacroNameText().GetString(), block_text().GetString());
        return false;
    } catch (const KRV_EXCEPTION& e) {
        // An expression that cannot be evaluated ends the read like a shape error.
        const CString name = MacroNameText();
        const CString text = e.message();
        note_problem(format_message(true, 77, name.GetString(), text.GetString()));
        report_error(77, name.GetString(), text.GetString());
        return false;
    }
    return true;
}

// Turns the file's dark or clear setting into a sublayer position, -1 for dark and -2 for clear.
// lp_clear_ keeps the setting as the file gave it, while the position may be inverted for negative
// images.
void GerberReader::set_polarity(bool clear) {
    lp_clear_ = clear;
    // A negative first_lp means that no polarity has been set yet; the first one is kept for the
    // rest of the read.
    if (file_.first_lp < 0)
        file_.first_lp = clear ? 1 : 0;
    // Applies to negative images that are not X2 files. Mode 1 always inverts. Mode 2 inverts only
    // if the file began with clear, so the first polarity lands on -1: a file going clear, dark
    // gives -1, -2, and one going dark, clear gives the same.
    if (file_.image_polarity == 1 && !options_.x2_file) {
        if (options_.negative_layer_start == 1)
            clear = !clear;
        else if (options_.negative_layer_start == 2)
            clear = clear != (file_.first_lp == 1);
    }
    const int position = clear ? -2 : -1;
    if (position == sublayer_position_)
        return;
    sublayer_position_ = position;
    // A region belongs to one polarity, so an open one is closed while the sink still has the old
    // position.
    if (region_ != 0) {
        CloseRegion(true, true);
        region_ = 0;
    }
    // The import's position changes first: what is pending keeps its queue's position.
    sink_position_ = position;
    sink_->set_sublayer_position(position);
    sink_->flush_current();
}

// Handles the attribute statements: kind 'F' for file attributes, 'O' for object attributes and
// 'D' for deletion. Unknown names are ignored without a message.
void GerberReader::process_attribute(const CString& statement, char kind) {
    // The attribute's name runs from the "." to the first comma and is compared whole, so that
    // ".CRot" is not ".C"; the value is everything after that comma.
    const int comma = statement.Find(',');
    // The name starts behind the two directive letters and keeps its dot. "TO.N,GND" has its comma
    // at 4, which gives the name ".N" and the value "GND"; later commas stay in the value.
    const CString name = comma < 0 ? statement.Mid(2) : statement.Mid(2, comma - 2);
    const CString value = comma < 0 ? CString() : statement.Mid(comma + 1);
    if (kind == 'D') {
        CString n = name;
        n.Trim();
        // A deletion without a name clears the net, the component and the pin together.
        if (n.IsEmpty()) {
            sink_->clear_net();
            sink_->set_component_name(CString());
            sink_->set_component_pin(CString());
            component_from_pin_ = false;
        } else if (n == ".N") {
            sink_->clear_net();
        } else if (n == ".C") {
            sink_->set_component_name(CString());
            component_from_pin_ = false;
        } else if (n == ".P") {
            sink_->set_component_pin(CString());
            // The reference a TO.P gave goes with it: the objects after it belong to no
            // component (a TO.C of their own stays).
            if (component_from_pin_)
                sink_->set_component_name(CString());
            component_from_pin_ = false;
        }
        return;
    }
    // Object and file attributes without a comma carry no value and change nothing, not even the
    // X2 flag set below.
    if (comma < 0)
        return;
    if (kind == 'O') {
        if (name == ".N") {
            sink_->set_net(value);
        } else if (name == ".C") {
            sink_->set_component_name(value);
            // An explicit component name is no longer tied to the pin, so a later deletion of ".P"
            // must leave it in place.
            component_from_pin_ = false;
        } else if (name == ".P") {
            // Reference, pin number and an optional pin function.
            const std::vector<CString> f = split_commas(value);
            // "U1,7,VCC" sets component U1 and pin 7, and the third field is not used. With a
            // single field only the pin is set and the component stays as it was.
            if (f.size() >= 2) {
                sink_->set_component_name(f[0]);
                sink_->set_component_pin(f[1]);
                component_from_pin_ = true;
            } else {
                sink_->set_component_pin(value);
            }
        }
        return;
    }
    // File attributes.
    options_.x2_file = 1;
    // The X2 flag is set for any file attribute that has a value, and from then on set_polarity no
    // longer applies negative_layer_start.
    if (name == ".FileFunction") {
        FILE_FUNCTION ff;
        ParseFileFunction(ff, statement.Mid(3));
        // A layer kind of 255 means the function gave no usable kind; the layer type then stays as
        // it is.
        if (ff.layer_kind != 255) {
            file_.x2_layer_kind = ff.layer_kind;
            sink_->set_layer_type(file_function_layer_type(ff));
            if (ff.layer_kind == k_layer_type_cmu || ff.layer_kind == k_layer_type_cml) {
                // For these two kinds the read is left by an exception that carries the kind, so
                // the stream has to be closed before the throw.
                close_text_stream();
                throw X2ComponentLayer{ff.layer_kind};
            }
        }
    } else if (name == ".FilePolarity") {
        const std::vector<CString> f = split_commas(value);
        // The value must be a single field. The exact word "Negative" makes the image negative and
        // any other word makes it positive. Since image_polarity is then settled, a later IP
        // statement that disagrees leads to a question.
        if (f.size() == 1) {
            const bool negative = f[0] == "Negative";
            file_.image_polarity = negative ? 1 : 0;
            file_.x2_file_polarity = negative ? 1 : 0;
            sink_->set_layer_negative(negative);
        }
    }
}

// Reads the counts X, Y and the steps I, J in any order, then opens or closes a repeat level.
// "X2Y3I5J4" means 2 by 3 copies at steps of 5 and 4 file units. Values left out are 0.
void GerberReader::ParseStepRepeat(const CString& raw, bool nested) {
    const CString text = without_white_space(raw);
    long nx = 0, ny = 0;
    double step_i = 0.0, step_j = 0.0;
    const char* s = text.GetString();
    while (*s) {
        const char letter = char(std::toupper(static_cast<unsigned char>(*s)));
        ++s;
        const char* end = nullptr;
        const double v = c_strtod(s, &end);
        // Another letter or a letter without a finite number aborts the block, because a
        // half-understood repeat would place copies wrongly.
        if ((letter != 'X' && letter != 'Y' && letter != 'I' && letter != 'J') || end == s ||
            !std::isfinite(v)) {
            note_problem(format_message(true, 74, raw.GetString()));
            report_error(74, raw.GetString());
            throw ParamAbort{-1};
        }
        s = end;
        // The clamp comes before the conversion because turning an out-of-range double into a long
        // is undefined. Fractions are cut off: 2.9 becomes 2.
        const long count = long(std::clamp(v, -1e9, 1e9));
        if (letter == 'X')
            nx = count;
        else if (letter == 'Y')
            ny = count;
        else
            (letter == 'I' ? step_i : step_j) = v;
    }
    // Objects still pending belong to the repeat state before this statement, so they are flushed
    // before that state changes.
    sink_->flush_current();
    // Here a statement replaces the open repeat: sr_pop runs first, and a bare "SR" or "SRX1Y1"
    // opens nothing new. In the other case levels nest: only zero counts on both axes close one,
    // and "X1Y1" is still pushed as a level.
    if (!nested && file_.display_text.IsEmpty()) {
        sr_pop(true);
        if (nx <= 1 && ny <= 1)
            return;
    } else if (nx == 0 && ny == 0) {
        sr_pop(false);
        return;
    }
    lPOINT step = g_import_transform.apply_file_units(step_i, step_j);
    if (step.is_invalid())
        step = {};
    // The step has been through the image transform but the counts have not. After a quarter or
    // three-quarter turn the file's X lies along the database's Y, so "X3Y1" must become 1 by 3 to
    // match the turned step.
    const int q = g_import_transform.right_angle_quarters();
    if (q == 1 || q == 3)
        std::swap(nx, ny);
    // An axis with a single copy needs no step; the counts are tested after the swap so that they
    // refer to the same axis as the step.
    if (nx <= 1)
        step.x = 0;
    if (ny <= 1)
        step.y = 0;
    // Missing, zero and negative counts are raised to 1, so a pushed level has at least one copy
    // on each axis.
    sr_push(std::max(1L, nx), std::max(1L, ny), step, raw);
}

// Only checks the name and records the path. Reading does not start here: a non-empty
// pending_include_ makes ReadParameterBlock stop after this statement. The checks run in order,
// and the first to fail supplies the reason shown.
void GerberReader::IncludeFile(const CString& text) {
    CString name = text;
    name.Trim();
    CString path, why;
    if (name.IsEmpty()) {
        why = "names no file";
    } else {
        // A name without an extension is a plot file.
        const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
        // ReverseFind gives -1 when there is no separator, so Mid(0) then covers the whole name.
        // Looking only behind the last separator keeps a dot in a folder from passing for an
        // extension: "sub.d/top" becomes "sub.d/top.plt".
        if (name.Mid(slash + 1).Find('.') < 0)
            name += ".plt";
        if (includes_.size() >= k_max_include_depth)
            why = c_format("includes nest deeper than %d files", int(k_max_include_depth));
        else if (includes_opened_ >= k_max_includes_per_read)
            why = c_format("more than %u included files in one read",
                           unsigned(k_max_includes_per_read));
        else if (!resolve_named_data_file(file_.path, name, path, &why))
            ; // why says it
        else if (std::find(include_chain_.begin(), include_chain_.end(), path.GetString()) !=
                 include_chain_.end())
            why =
                c_format("'%s' is being read already: the includes form a cycle", path.GetString());
    }
    if (!why.IsEmpty()) {
        note_problem(
            c_format("%s: IF%s: %s", location().GetString(), name.GetString(), why.GetString()));
        report_error(25, "include", name.GetString());
        throw ParamAbort{-1};
    }
    pending_include_ = path;
    // This counts the includes of the whole read. The nesting limit alone would not bound a file
    // that includes many others side by side.
    ++includes_opened_;
    // The included file may define the D codes that comments defined again.
    env_dcodes_.clear();
}

// Dispatches one statement without its '*'. A plain return means it was applied or skipped and the
// block goes on; ParamAbort ends the block.
void GerberReader::ProcessParameterStatement(const CString& statement) {
    const DIRECTIVE code = directive_of(statement);
    // Attributes take the statement whole.
    switch (code) {
    case k_dir_tf:
        return process_attribute(statement, 'F');
    case k_dir_to:
        return process_attribute(statement, 'O');
    case k_dir_td_dot:
    case k_dir_td:
        return process_attribute(statement, 'D');
    case k_dir_in:
    case k_dir_as:
    case k_dir_ic:
    case k_dir_ta:
        // Information this program does not use.
        return;
    default:
        break;
    }
    const CString body = statement.Mid(2);
    // Changes are made on a copy, so a statement given up halfway leaves the reader's format
    // untouched.
    GERBER_FORMAT working = format_;
    if (code == k_dir_fs) {
        const CString t = without_white_space(body);
        const char* s = t.GetString();
        while (*s) {
            const char c = char(std::toupper(static_cast<unsigned char>(*s++)));
            if (c == 'L')
                working.set_flag(k_format_leading_zeros_omitted, true);
            else if (c == 'T')
                working.set_flag(k_format_leading_zeros_omitted, false);
            else if (c == 'A')
                working.set_flag(k_format_absolute, true);
            else if (c == 'I')
                working.set_flag(k_format_absolute, false);
            else if (std::strchr("DGMNYZ", c)) {
                // The digits behind these letters are skipped. In "FSLAX24Y24" the Y part is
                // therefore passed over and the X digits serve both axes.
                while (std::isdigit(static_cast<unsigned char>(*s)))
                    ++s;
            } else if (c == 'X') {
                // "X24" means 2 integer and 4 decimal digits. Both must be 1 to 9; otherwise the
                // user is asked, and going on keeps the previous format.
                const int a = std::isdigit(static_cast<unsigned char>(s[0])) ? s[0] - '0' : 0;
                const int b = a && std::isdigit(static_cast<unsigned char>(s[1])) ? s[1] - '0' : 0;
                if (a > 0 && b > 0) {
                    working.integer_digits = uint8_t(a);
                    working.decimal_digits = uint8_t(b);
                    s += 2;
                } else {
                    note_problem(format_message(false, 49, statement.GetString()));
                    if (!ask_warning(49, 2, statement.GetString()))
                        throw ParamAbort{-1};
                    return;
                }
            } else {
                // An unexpected character drops the whole statement: neither the format nor
                // format_seen changes.
                return;
            }
        }
        // The file counts as having stated its format even when the option below keeps the one
        // given for the import.
        file_.format_seen = 1;
        if (!options_.has(k_import_keep_given_format))
            SetReaderFormat(working);
    } else if (code == k_dir_mo) {
        const CString v = without_white_space(body);
        if (starts_with_no_case(v, "MM"))
            working.set_flag(k_format_metric, true);
        else if (starts_with_no_case(v, "IN"))
            working.set_flag(k_format_metric, false);
        else
            return;
        if (!options_.has(k_import_keep_given_format))
            SetReaderFormat(working);
    } else if (code == k_dir_ip) {
        const bool negative = starts_with_no_case(without_white_space(body), "N");
        if (file_.image_polarity != (negative ? 1 : 0)) {
            // The first polarity is taken without a question. If a later one contradicts it,
            // answering yes keeps the earlier polarity and answering no goes on to apply the new
            // one.
            if (file_.image_polarity >= 0) {
                note_problem(format_message(false, 80, statement.GetString(),
                                            file_.shown_name().GetString()));
                if (ask_warning(80, 2, statement.GetString(), file_.shown_name().GetString()))
                    return;
            }
            file_.image_polarity = negative ? 1 : 0;
            sink_->set_layer_negative(negative);
        }
    } else if (code == k_dir_lp) {
        set_polarity(starts_with_no_case(without_white_space(body), "C"));
    } else if (code == k_dir_lm || code == k_dir_lr || code == k_dir_ls) {
        // The table's second letter, 'M', 'R' or 'S', tells the method which of the three values
        // to set.
        ParseLoadTransform(k_directives[code][1], without_white_space(body), statement);
    } else if (code == k_dir_ad) {
        DefineAperture(without_white_space(body));
    } else if ((code == k_dir_sr || code == k_dir_sn) && !open_blocks_.empty()) {
        // A block is drawn whole wherever it is flashed: a repeat inside one is not read.
        CString text;
        // This branch has to stand before the SR and SN branches below, or they would open a
        // repeat while a block is being recorded.
        text.Format("%s (step and repeat inside block aperture D%d is not read)",
                    statement.GetString(), int(open_blocks_.back()->dcode()));
        note_problem(format_message(false, 88, text.GetString()));
        if (!ask_warning(88, 1, text.GetString()))
            throw ParamAbort{-1};
    } else if (code == k_dir_sr) {
        ParseStepRepeat(body, false);
    } else if (code == k_dir_sn) {
        ParseStepRepeat(body, true);
    } else if (code == k_dir_ab) {
        ParseBlockAperture(without_white_space(body), statement);
    } else if (code == k_dir_of) {
        double a, b;
        parse_ab(body, a, b);
        const double u = g_import_transform.unit_scale;
        // Clamping to 1e9 keeps the product within the range of a 32-bit int before it is rounded.
        const double x = std::clamp(a * u, -1e9, 1e9), y = std::clamp(b * u, -1e9, 1e9);
        current_ = {round_to_int(x), round_to_int(y)};
        last_file_x_ = last_file_y_ = last_flash_x_ = last_flash_y_ = 0;
        sink_->reset_net(false);
        sink_->set_component_name(CString());
        sink_->set_component_pin(CString());
        // The offset replaces the previous one instead of adding to it, so an axis left out
        // returns to 0.
        g_import_transform.offset_x = current_.x;
        g_import_transform.offset_y = current_.y;
    } else if (code == k_dir_sf) {
        double a, b;
        parse_ab(body, a, b);
        // A factor that is missing, zero or negative becomes 1.0, so scaling can neither collapse
        // nor flip the image; mirroring is set by MI alone.
        g_import_transform.set_scales(a > 0 ? a : 1.0, b > 0 ? b : 1.0);
    } else if (code == k_dir_mi) {
        double a, b;
        parse_ab(body, a, b);
        g_import_transform.set_mirror(a != 0 ? 1 : 0, b != 0 ? 1 : 0);
    } else if (code == k_dir_ir) {
        g_import_transform.set_angle(double(c_atoi(without_white_space(body).GetString())));
    } else if (code == k_dir_ln) {
        // The image so far is ended before the name is handed over, so the new name does not reach
        // objects drawn earlier.
        EndGerberImage();
        sink_->set_pending_layer_name(body);
    } else if (code == k_dir_if) {
        IncludeFile(body);
    } else if (starts_with_no_case(statement, "G")) {
        // No entry in the table begins with G, so such a statement gets this far. Unlike other
        // unknown statements it ends the block without asking.
        note_problem(CString("Unknown Gerber extended directive: ") + statement);
        show_error("Unknown Gerber extended directive: %s", statement.GetString());
        throw ParamAbort{-1};
    } else {
        // Statements of later revisions land here.
        note_problem(format_message(false, 88, statement.GetString()));
        if (!ask_warning(88, 1, statement.GetString()))
            throw ParamAbort{-1};
    }
}

// Sets one of mirror, rotation or scale and passes the combined transformation to the sink. The
// three values are independent and stay in force until a statement changes them. A refused
// statement leaves all three alone.
void GerberReader::ParseLoadTransform(char which, const CString& value, const CString& statement) {
    const auto refuse = [&] {
        note_problem(format_message(false, 88, statement.GetString()));
        if (!ask_warning(88, 1, statement.GetString()))
            throw ParamAbort{-1};
    };
    if (which == 'M') {
        // Bit 1 mirrors X and bit 2 mirrors Y, so "XY" is 3 and "N" clears both; -1 marks a value
        // that was not recognised.
        int bits = -1;
        if (value.CompareNoCase("N") == 0)
            bits = 0;
        else if (value.CompareNoCase("X") == 0)
            bits = 1;
        else if (value.CompareNoCase("Y") == 0)
            bits = 2;
        else if (value.CompareNoCase("XY") == 0)
            bits = 3;
        if (bits < 0)
            return refuse();
        load_mirror_ = uint8_t(bits);
    } else {
        const char* end = nullptr;
        const double v = value.IsEmpty() ? 0.0 : c_strtod(value.GetString(), &end);
        // The empty test must come first because end is still null then. Text behind the number,
        // as in "45deg", is refused, and so is a scale that is not above 0.
        if (value.IsEmpty() || *end != '\0' || !std::isfinite(v) || (which == 'S' && !(v > 0)))
            return refuse();
        if (which == 'R')
            load_rotation_ = v;
        else
            load_scale_ = v;
    }
    PassLoadTransform();
}

void GerberReader::PassLoadTransform() {
    sink_->set_load_transform(load_transform());
}

LOAD_TRANSFORM GerberReader::load_transform() const {
    // The file's transformation acts in the aperture's own axes; the image transform (mirror
    // M, then rotation by i) has already been applied to the stored apertures, so the sink gets
    // T L T^-1: a one-axis image mirror turns the rotation the other way, and a mirror of X
    // seen through the image rotation is a mirror of X followed by a turn of 2i. A mirror of Y
    // is a mirror of X turned half a turn, a mirror of both axes half a turn.
    const IMPORT_TRANSFORM& t = g_import_transform;
    LOAD_TRANSFORM out;
    // With no image mirror, an image angle of 90, a load rotation of 30 and a mirror of X, the
    // turn is 30 + 180 = 210. With a one-axis image mirror and no load mirror, a rotation of 30
    // becomes -30 and comes out as 330.
    double turn = t.one_axis_mirror() ? -load_rotation_ : load_rotation_;
    if (load_mirror_ == 1 || load_mirror_ == 2) {
        out.mirror_x = true;
        turn += 2.0 * t.angle + (load_mirror_ == 2 ? 180.0 : 0.0);
    } else if (load_mirror_ == 3) {
        turn += 180.0;
    }
    turn = std::fmod(turn, 360.0);
    // fmod keeps the sign of its first argument, so a negative turn has to be lifted by 360.
    if (turn < 0)
        turn += 360.0;
    out.rotation = turn;
    out.scale = load_scale_;
    return out;
}

// An empty body closes the innermost open block, and "D" with a number opens a new one. A
// malformed number is asked about, and going on ignores the statement.
void GerberReader::ParseBlockAperture(const CString& body, const CString& statement) {
    if (body.IsEmpty())
        return close_block();
    // "D<n>": the D code the block defines, in the range of the file's D codes.
    int64_t n = 0;
    // pos stays 1 when the leading D or the digits are missing, so the check below needs no
    // separate flag. "D12" ends with n = 12 and pos = 3, the length of the text.
    int pos = 1;
    if (body[0] == 'D' || body[0] == 'd')
        while (pos < body.GetLength() && std::isdigit(static_cast<unsigned char>(body[pos]))) {
            // Once n has reached 1000000 it stops growing, so a long row of digits cannot overflow
            // and is still refused as above 99999.
            if (n < 1000000)
                n = n * 10 + (body[pos] - '0');
            ++pos;
        }
    const int64_t lowest = options_.has(k_import_d04_to_d09_allowed) ? 4 : 10;
    if (pos == 1 || pos < body.GetLength() || n < lowest || n > 99999) {
        CString text;
        text.Format("%s (a block aperture is opened by ABD<n> with a D code from D%d to D99999)",
                    statement.GetString(), int(lowest));
        note_problem(format_message(false, 88, text.GetString()));
        if (!ask_warning(88, 1, text.GetString()))
            throw ParamAbort{-1};
        return;
    }
    open_block(int32_t(n));
}

// Redirects drawing from the current sink into a new recorder. The depth and origin checks come
// before the switch, so a refusal leaves sink_ and the stack of blocks as they were.
void GerberReader::open_block(int32_t dcode) {
    // A region does not reach into a block or out of one.
    if (region_ != 0) {
        CloseRegion(true, true);
        region_ = 0;
    }
    if (open_blocks_.size() >= k_max_block_depth) {
        note_problem(format_message(true, 84, current_line()));
        report_error(84, current_line());
        throw ParamAbort{-1};
    }
    // The block's origin is the file's (0, 0).
    lPOINT origin;
    if (!FilePointToDb(0, 0, origin)) {
        const CString largest = format_db_length(MAX_VALID_COORD);
        note_problem(format_message(true, 60, largest.GetString()));
        report_error(60, largest.GetString());
        throw ParamAbort{-1};
    }
    // Pending objects were drawn outside the block and must reach the old sink before sink_
    // changes.
    sink_->flush_current();
    // The recorder starts with the D code, position and load transformation in force, since a
    // block may draw before it sets any of them itself.
    auto recorder = std::make_unique<BlockRecorder>(job_sink_, dcode, origin, plain_dcode_,
                                                    sink_position_, load_transform());
    sink_ = recorder.get();
    // open_blocks_ owns the recorder and sink_ merely points to it; moving the unique_ptr does not
    // move the object. open_block_points_ runs parallel to this list, and both must grow and
    // shrink together.
    open_blocks_.push_back(std::move(recorder));
    open_block_points_.push_back(0);
}

void GerberReader::close_block() {
    if (open_blocks_.empty()) {
        const char* text = "AB (no block aperture is open)";
        note_problem(format_message(false, 88, text));
        if (!ask_warning(88, 1, text))
            throw ParamAbort{-1};
        return;
    }
    if (region_ != 0) {
        CloseRegion(true, true);
        region_ = 0;
    }
    // The result and the point count are taken before pop_back, which destroys the recorder. sink_
    // dangles from then until it is set to the enclosing recorder or the job's sink.
    std::shared_ptr<const BLOCK_APERTURE> block = open_blocks_.back()->finish();
    const uint64_t points = open_block_points_.back();
    open_blocks_.pop_back();
    open_block_points_.pop_back();
    sink_ = open_blocks_.empty() ? &job_sink_ : open_blocks_.back().get();
    // The number is copied first because block is moved from in the next statement. Defining the
    // same D code again replaces the entry.
    const int32_t dcode = block->dcode;
    blocks_[dcode] = std::move(block);
    // A flash of the block draws what its objects draw (at least one element).
    dcode_points_[dcode] = std::max<uint64_t>(points, 1);
    // INT32_MIN matches no D code, so a point count remembered for an earlier number is not reused
    // for the new definition.
    points_dcode_ = INT32_MIN;
    current_block_ = nullptr;
    // The selected D code may be the one just defined, so the lookup is repeated to make it refer
    // to the new block.
    choose_dcode(current_dcode_);
    resync_sink();
}

// Discards blocks left open. finish() is not called, so none of them gets an entry in blocks_. The
// message names the outermost block, which contains the others.
void GerberReader::drop_open_blocks() {
    if (open_blocks_.empty())
        return;
    CString text;
    text.Format("%s: block aperture D%d is not closed (no %%AB*%%): its objects are left out",
                location().GetString(), int(open_blocks_.front()->dcode()));
    if (problems_.size() < 100)
        problems_.push_back(text);
    show_warning_text(0, false, text.GetString());
    open_blocks_.clear();
    open_block_points_.clear();
    // The recorders have just been destroyed, so sink_ must point to the job's sink again before
    // resync_sink uses it.
    sink_ = &job_sink_;
    resync_sink();
}

// A block takes precedence over an ordinary aperture with the same number. Selecting one leaves
// plain_dcode_ and the sink alone: after D10 (ordinary) and D20 (block), current_dcode_ is 20
// while plain_dcode_ and the sink stay at 10.
void GerberReader::choose_dcode(int32_t number) {
    current_dcode_ = number;
    current_block_ = nullptr;
    if (!blocks_.empty()) {
        const auto it = blocks_.find(number);
        if (it != blocks_.end()) {
            current_block_ = it->second;
            return;
        }
    }
    plain_dcode_ = number;
    sink_->select_dcode(number);
}

// Brings a sink back in line with the reader after drawing went to another sink or a block was
// expanded. The D code is plain_dcode_, not current_dcode_, because the latter may name a block.
// The flush comes before the load transformation, so pending objects do not pick up the new one.
void GerberReader::resync_sink() {
    sink_->select_dcode(plain_dcode_);
    sink_->set_sublayer_position(sink_position_);
    sink_->flush_current();
    sink_->set_load_transform(load_transform());
}

// Draws the selected block at the current point, or records it if another block is open.
// current_block_ must be set, as it is used without a null test.
void GerberReader::flash_block() {
    if (region_ != 0) {
        // A region is made of draws: a flash inside one is no part of it.
        const char* why = "A block aperture flashed inside a region is left out";
        const CString text = block_text();
        note_problem(format_message(true, 64, text.GetString()) + "\n" + why);
        if (!warn_once(why, 64, text.GetString()))
            abort_read(-1);
        return;
    }
    const LOAD_TRANSFORM turn = load_transform();
    if (!open_blocks_.empty()) {
        // Inside another block the flash is kept as one placement.
        if (size_t(current_block_->depth) >= k_max_block_depth) {
            note_problem(format_message(true, 84, current_line()));
            report_error(84, current_line());
            abort_read(-1);
        }
        open_blocks_.back()->place_block(current_block_, current_, turn, lp_clear_);
        return;
    }
    BLOCK_PLACEMENT place;
    place.at = current_;
    place.turn = turn;
    place.clear = lp_clear_;
    const bool ok = expand_block(*sink_, *current_block_, place);
    // Expanding a block can leave the sink with other settings than the reader's, so they are
    // restored before the result is tested, on failure too.
    resync_sink();
    if (!ok) {
        const CString largest = format_db_length(MAX_VALID_COORD);
        note_problem(format_message(true, 60, largest.GetString()));
        report_error(60, largest.GetString());
        abort_read(-1);
    }
}
