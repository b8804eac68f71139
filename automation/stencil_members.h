#pragma once
// The stencil members of the automation interface: StencilHomebase, StencilInvertedHomebase,
// StencilDCodeNumber, StencilWindows and StencilComponent build a model of their own from their
// arguments (never from the stencil settings, which stay unchanged), apply it to the selection
// and answer its definition text; StencilFromModel applies a definition text to every repeat of
// its landings among the selected pads. Every argument is checked before anything is applied: a
// refusal reports error 136 with the offending text and answers an empty text. The models are
// never kept as the current stencil model. User-interface thread only.

#include "platform/CString.h"

class STENCIL_MODEL;

// The argument checks of the members, in their order: each fills the model from the arguments
// (its own options, never the settings) or reports error 136 and answers false. Nothing else
// is touched.
bool stencil_homebase_model(STENCIL_MODEL& model, const char* nose, const char* shoulder,
                            bool facing_in, const char* variants, const char* reduce_expand,
                            const char* rounded_radius);
bool stencil_inverted_homebase_model(STENCIL_MODEL& model, const char* nose, const char* depth,
                                     const char* feet, bool facing_in, const char* variants,
                                     const char* reduce_expand, const char* rounded_radius);
bool stencil_dcode_model(STENCIL_MODEL& model, long dcode, const char* reduce_expand,
                         const char* rounded_radius);
bool stencil_windows_model(STENCIL_MODEL& model, const char* shape, long num_x, long num_y,
                           const char* gap, const char* diagonal_mode, const char* reduce_expand,
                           const char* rounded_radius);
bool stencil_component_model(STENCIL_MODEL& model, const char* reduce_expand,
                             const char* rounded_radius);

// The members: the checks above, then the model applied to the selection; its definition text
// when it made something, else empty.

CString StencilHomebase(const char* nose, const char* shoulder, bool facing_in,
                        const char* variants, const char* reduce_expand,
                        const char* rounded_radius);
CString StencilInvertedHomebase(const char* nose, const char* depth, const char* feet,
                                bool facing_in, const char* variants, const char* reduce_expand,
                                const char* rounded_radius);
CString StencilDCodeNumber(long dcode, const char* reduce_expand, const char* rounded_radius);
CString StencilWindows(const char* shape, long num_x, long num_y, const char* gap,
                       const char* diagonal_mode, const char* reduce_expand,
                       const char* rounded_radius);
CString StencilComponent(const char* reduce_expand, const char* rounded_radius);

// Joins the six members to their rows (called by install_core_automation_members).
void install_stencil_automation_members();
