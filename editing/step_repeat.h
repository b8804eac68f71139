#pragma once
// Step and repeat of the selection: the selected elements of each active layer become one
// step-and-repeat block (a kind-6 group drawn as nx by ny copies), or at once its stepped copies;
// blocks are changed, ungrouped into copies and reduced to their first image ("one-up"). Every
// operation is one undo step: creating a block records its id (undone by one-up), a change
// records the old parameters and id, ungroup and one-up record the blocks they replace.
//
// Grids are refused before anything changes when a step times (n - 1) leaves the coordinate
// range of +/-1,000,000,000 (also together with the selection's box) or when the copies would
// exceed the store's limit of placed elements. The current parameters (`g_sr_params`) live for
// the process. User-interface thread only.

#include "database/sr_blocks.h"
#include "platform/CString.h"

#include <cstddef>
#include <vector>

// The step-and-repeat flags of the dialog (kept while the program runs; 4 at start): bit 0 steps
// measured to the edges or centres of the images, bit 1 to the centres, bit 2 "Use step and
// repeat blocks".
uint8_t& step_repeat_flags();

// The grid of the last dialog or creation: 2 x 2, one inch apart, until first set.
SR_PARAMS& current_sr_params();

// Spacing modes: 0 the step between corresponding elements, 1 the gap between the images' boxes
// (grown by apertures), 2 the gap between the boxes of the elements' geometry.
enum SR_SPACING { SR_TO_ELEMENTS = 0, SR_TO_EDGES = 1, SR_TO_CENTERS = 2 };

// The step of a spacing mode: a gap widened by the image's size, away from zero.
int64_t sr_step_from_gap(int64_t gap, int64_t size);

// Why a grid is refused, or empty when it may be made (box: the selection's, any mode).
CString sr_grid_refusal(int64_t nx, int64_t ny, int64_t dx, int64_t dy, const lRECT& box,
                        int64_t elements);

// Makes the grid of the selection. Returns the new block id; 0 when nothing was selected; -1
// when refused (zero displacement declined, or a grid past the limits: reported). With
// make_copies the blocks are at once replaced by their copies, which are left unselected.
int step_and_repeat_selection(int nx, int ny, int dx, int dy, int mode, bool make_copies);

// The step-and-repeat block of the selection: every block met in the selected table (highest
// layer first) must carry one id, else null. With a box, it grows by one image of each block
// (grown by apertures unless `centres`).
const SR_BLOCK* selected_sr_block(lRECT* box = nullptr, bool centres = false);

// Gives every block of an id (a negative id: the selection's block) new parameters and a new id;
// "Step-and-repeat changed to %s" on success, "Can't find step-and-repeat" (false) otherwise.
bool change_sr_block(int nx, int ny, int dx, int dy, int new_id, int block_id);
// Replaces the blocks of an id (0: every block; negative: the selection's block) by all their
// copies, or by their first image; false when there was none.
bool ungroup_sr_blocks(int block_id);
bool one_up_sr_blocks(int block_id);

// The grids last removed with One-up of the selection's block, newest first, at most five
// entries (texts as "3 X 2, 12, 5 ID=4"); kept while the program runs.
inline constexpr size_t k_recent_sr_grid_count = 5;
std::vector<CString>& recent_sr_grids();
// Puts a grid text first (an equal older entry goes).
void remember_sr_grid(const CString& text);
// Reads "nx X ny, dx, dy" (an " ID=n" tail and a folder prefix ignored; lengths in the current
// unit or with a unit word); false when any part is missing or unreadable.
bool parse_sr_grid_text(const CString& text, SR_PARAMS& out);
// Repeats the selection by recent grid `index` with blocks kept, steps between corresponding
// elements: the new block id, 0 when nothing was selected or no such entry, -1 when refused (an
// unreadable entry is reported). A grid applied moves to the front.
int apply_recent_sr_grid(size_t index);

// The sorted ids of the blocks of a layer in tables 0 and 1 as ranges text ("1-3, 5").
CString step_and_repeat_ids(int layer);

// The automation members: every argument is checked before anything is done; steps in user
// units. StepAndRepeatSelected returns the id, 0 or -1; the others success.
long StepAndRepeatSelected(long nx, long ny, double dx, double dy, long mode);
bool StepAndRepeatChange(long nx, long ny, double dx, double dy, long id);
bool StepAndRepeatUngroup(long id);
bool StepAndRepeatOneUp(long id);
