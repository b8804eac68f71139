/*
 * Builds stencil models from text and number arguments and applies them to the selection. Each
 * member handler calls a function that creates a fresh STENCIL_MODEL, has the matching *_model
 * function check the arguments and fill it, and hands it to run_stencil_member. Checking stops at
 * the first refused argument with error 136, and the model is dropped before anything is
 * generated. An empty answer therefore means either a refusal, which was reported, or a run that
 * made nothing.
 */
#include "automation/stencil_members.h"

#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"

#include <cstdlib>
#include <strings.h>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;
constexpr double k_max_db_length = 1000000000.0;

// Always false, so a check can report and fail in one return statement.
bool refuse(const CString& shown) {
    report_error(k_bad_argument_error, shown.GetString());
    return false;
}

// A value text checked and stored in its normal form; the refusal shows the text with the
// check's reason.
bool value_arg(const char* text, CString& out) {
    // The check works on a local copy, so `out` keeps its old content when the text is refused.
    CString value(text);
    if (!is_valid_stencil_value(value))
        return refuse(value);
    out = value;
    return true;
}

// A length in the display unit with an optional unit word (no percentage), in database units
// before rounding; false when no number leads the text.
bool length_arg(const char* text, double& db) {
    CString t(text);
    t.Trim();
    const char* start = t.GetString();
    char* end = nullptr;
    // strtod serves only to see whether a number leads the text; its result is dropped and
    // parse_length_unrounded does the conversion, unit word included. "5 mm" passes, "mm" fails
    // because `end` has not moved, and "10%" fails on the percent sign.
    std::strtod(start, &end);
    if (end == start || t.Find('%') >= 0)
        return false;
    db = parse_length_unrounded(t);
    return true;
}

// The variants list: items separated by commas (an empty list is allowed); each item is one of
// the allowed names, any case. Split and Rounded set their flags, RoundedSimple sets Rounded
// and Simple.
bool variants_arg(const char* text, bool allow_simple, STENCIL_MODEL& model) {
    // The whole item is compared, so "Split=1" is refused although its key is a known name. Flags
    // are set and never cleared, and those set before a refused item remain, which is harmless
    // because the callers then drop the model.
    for (const OptionItem& item : split_option_list(text, ',')) {
        const char* name = item.text.c_str();
        if (strcasecmp(name, "Split") == 0)
            model.split = true;
        else if (strcasecmp(name, "Rounded") == 0)
            model.rounded = true;
        else if (allow_simple && strcasecmp(name, "RoundedSimple") == 0)
            model.rounded = model.simple = true;
        else
            return refuse(name);
    }
    return true;
}

// The common part: the reduce/expand values and the corner radius.
bool common_args(STENCIL_MODEL& model, const char* reduce_expand, const char* rounded_radius) {
    // set_reduce_expand answers the text to show in the refusal, or an empty one when it accepted
    // the values.
    const CString refused = model.options.set_reduce_expand(reduce_expand);
    if (!refused.IsEmpty())
        return refuse(refused);
    CString radius(rounded_radius);
    radius.Trim();
    double db = 0;
    // A blank radius skips the check and is handed on as blank. Otherwise 0 to 1,000,000,000
    // database units are accepted, both ends included. The refusal shows the text as the client
    // wrote it, untrimmed.
    if (!radius.IsEmpty() && (!length_arg(radius, db) || db < 0 || db > k_max_db_length))
        return refuse(rounded_radius);
    model.options.set_corner_radius(radius);
    return true;
}

// The model applied to the selection: its definition text when it made something, else empty.
CString run_stencil_member(STENCIL_MODEL& model) {
    // A result below 1 means nothing was made. The definition text is taken after apply(), so it
    // reflects the model as generation left it.
    if (model.apply() < 1)
        return CString();
    return model.to_text();
}

// A model of the kind with neutral options: nothing of the stencil settings is used.
void start_model(STENCIL_MODEL& model, int kind) {
    // Must run before the arguments are stored, since it would overwrite the options they set. It
    // leaves split, rounded and simple alone; those rely on the model being newly created.
    model.kind = kind;
    model.options.facing_out = false;
    model.options.diagonal = false;
    model.options.diagonal_mode = 0;
    model.options.radius = 0;
}

} // namespace

bool stencil_homebase_model(STENCIL_MODEL& model, const char* nose, const char* shoulder,
                            bool facing_in, const char* variants, const char* reduce_expand,
                            const char* rounded_radius) {
    start_model(model, STENCIL_HOMEBASE);
    // The checks are chained, so a bad nose is reported alone and the shoulder is not looked at.
    if (!value_arg(nose, model.homebase_nose) || !value_arg(shoulder, model.homebase_shoulder))
        return false;
    // The client says "facing in" while the model keeps the opposite flag.
    model.options.facing_out = !facing_in;
    return variants_arg(variants, false, model) &&
           common_args(model, reduce_expand, rounded_radius);
}

bool stencil_inverted_homebase_model(STENCIL_MODEL& model, const char* nose, const char* depth,
                                     const char* feet, bool facing_in, const char* variants,
                                     const char* reduce_expand, const char* rounded_radius) {
    start_model(model, STENCIL_INVERTED_HOMEBASE);
    if (!value_arg(nose, model.inverted_nose) || !value_arg(depth, model.depth) ||
        !value_arg(feet, model.feet))
        return false;
    model.options.facing_out = !facing_in;
    // Here `true` also admits RoundedSimple, which the plain homebase refuses.
    return variants_arg(variants, true, model) && common_args(model, reduce_expand, rounded_radius);
}

bool stencil_dcode_model(STENCIL_MODEL& model, long dcode, const char* reduce_expand,
                         const char* rounded_radius) {
    start_model(model, STENCIL_CUSTOM_PAIR);
    // Generation finds the D code's aperture (or refuses it).
    model.dcode = int32_t(dcode);
    // With no value texts or variants for this kind, the D code and the common options are all
    // that is taken from the client.
    return common_args(model, reduce_expand, rounded_radius);
}

bool stencil_windows_model(STENCIL_MODEL& model, const char* shape, long num_x, long num_y,
                           const char* gap, const char* diagonal_mode, const char* reduce_expand,
                           const char* rounded_radius) {
    start_model(model, STENCIL_WINDOWS);
    // Generation takes the shape from the selection again; the argument is only kept.
    model.model_shape = shape;
    // Both counts are tested before they are narrowed to int32_t. The refusal names the two
    // arguments and does not show which one was wrong or its value.
    if (num_x < 1 || num_x > 1000 || num_y < 1 || num_y > 1000)
        return refuse("numX or numY");
    model.options.segments_x = int32_t(num_x);
    model.options.segments_y = int32_t(num_y);
    double db = 0;
    // The lower limit applies to the length before rounding: 0.6 database units is refused,
    // although it would round to 1.
    if (!length_arg(gap, db) || db < 1 || db > k_max_db_length)
        return refuse(gap);
    // Parsed a second time because length_arg gives the unrounded length, while the model keeps
    // the gap from parse_length.
    model.options.gap = parse_length(CString(gap).Trim());
    static const char* const k_modes[] = {"No", "Crosshatch", "Ascending", "Descending"};
    CString mode(diagonal_mode);
    mode.Trim();
    // Stays -1 when no name matches, which separates an unknown mode from "No" at index 0.
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(mode.GetString(), k_modes[i]) == 0)
            index = i;
    if (index < 0)
        return refuse(diagonal_mode);
    // "No" switches the diagonal off and leaves the mode at the 0 set by start_model. The other
    // names are stored one lower than their index: Crosshatch 0, Ascending 1, Descending 2. The
    // order of k_modes therefore fixes the stored numbers.
    model.options.diagonal = index > 0;
    if (index > 0)
        model.options.diagonal_mode = uint8_t(index - 1);
    return common_args(model, reduce_expand, rounded_radius);
}

bool stencil_component_model(STENCIL_MODEL& model, const char* reduce_expand,
                             const char* rounded_radius) {
    // This kind has no arguments of its own, so the common options are the only thing that can be
    // refused.
    start_model(model, STENCIL_COMPONENT);
    return common_args(model, reduce_expand, rounded_radius);
}

CString StencilHomebase(const char* nose, const char* shoulder, bool facing_in,
                        const char* variants, const char* reduce_expand,
                        const char* rounded_radius) {
    // A new model for each call, so no flags or options carry over from an earlier one.
    STENCIL_MODEL model;
    if (!stencil_homebase_model(model, nose, shoulder, facing_in, variants, reduce_expand,
                                rounded_radius))
        return CString();
    return run_stencil_member(model);
}

CString StencilInvertedHomebase(const char* nose, const char* depth, const char* feet,
                                bool facing_in, const char* variants, const char* reduce_expand,
                                const char* rounded_radius) {
    STENCIL_MODEL model;
    if (!stencil_inverted_homebase_model(model, nose, depth, feet, facing_in, variants,
                                         reduce_expand, rounded_radius))
        return CString();
    return run_stencil_member(model);
}

CString StencilDCodeNumber(long dcode, const char* reduce_expand, const char* rounded_radius) {
    STENCIL_MODEL model;
    if (!stencil_dcode_model(model, dcode, reduce_expand, rounded_radius))
        return CString();
    return run_stencil_member(model);
}

CString StencilWindows(const char* shape, long num_x, long num_y, const char* gap,
                       const char* diagonal_mode, const char* reduce_expand,
                       const char* rounded_radius) {
    STENCIL_MODEL model;
    if (!stencil_windows_model(model, shape, num_x, num_y, gap, diagonal_mode, reduce_expand,
                               rounded_radius))
        return CString();
    return run_stencil_member(model);
}

CString StencilComponent(const char* reduce_expand, const char* rounded_radius) {
    STENCIL_MODEL model;
    if (!stencil_component_model(model, reduce_expand, rounded_radius))
        return CString();
    return run_stencil_member(model);
}

void install_stencil_automation_members() {
    // Turns the CString answers into JSON strings. It captures nothing and is copied into each
    // handler, so the handlers do not depend on this function's scope after it returns.
    const auto text = [](const CString& s) -> json { return std::string(s.GetString()); };
    // The argument positions follow the parameter order of the function called. Any temporary
    // strings behind the c_str() pointers last until that call returns, so the pointers must not
    // be kept beyond it.
    set_member_handler("StencilHomebase", [text](AutomationCall& c) -> json {
        return text(StencilHomebase(c.arg_text(0).c_str(), c.arg_text(1).c_str(), c.arg_bool(2),
                                    c.arg_text(3).c_str(), c.arg_text(4).c_str(),
                                    c.arg_text(5).c_str()));
    });
    set_member_handler("StencilInvertedHomebase", [text](AutomationCall& c) -> json {
        return text(StencilInvertedHomebase(
            c.arg_text(0).c_str(), c.arg_text(1).c_str(), c.arg_text(2).c_str(), c.arg_bool(3),
            c.arg_text(4).c_str(), c.arg_text(5).c_str(), c.arg_text(6).c_str()));
    });
    set_member_handler("StencilDCodeNumber", [text](AutomationCall& c) -> json {
        return text(
            StencilDCodeNumber(c.arg_long(0), c.arg_text(1).c_str(), c.arg_text(2).c_str()));
    });
    // Arguments 1 and 2 are the counts and are read as numbers; the other five are passed as text
    // and parsed by the model function.
    set_member_handler("StencilWindows", [text](AutomationCall& c) -> json {
        return text(StencilWindows(c.arg_text(0).c_str(), c.arg_long(1), c.arg_long(2),
                                   c.arg_text(3).c_str(), c.arg_text(4).c_str(),
                                   c.arg_text(5).c_str(), c.arg_text(6).c_str()));
    });
    set_member_handler("StencilComponent", [text](AutomationCall& c) -> json {
        return text(StencilComponent(c.arg_text(0).c_str(), c.arg_text(1).c_str()));
    });
    set_member_handler("StencilFromModel", [](AutomationCall& c) -> json {
        return StencilFromModel(c.arg_text(0).c_str());
    });
}
