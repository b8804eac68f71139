// The verb table of the quote form's protocol: sorted by name ignoring case, searched by binary
// search. A verb that is not in the table answers code 4 ("Unimplemented command").

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include <strings.h>

#include <cstdint>

namespace {

// Makes the name and the handler from one word, so they cannot drift apart: VERB(ZoomIn) becomes
// {"ZoomIn", verb_ZoomIn}. The handler must be declared in automation/quote_verbs.h.
#define VERB(name) {#name, verb_##name}

// An entry out of order can make the search miss it or its neighbours. Case must be ignored when
// placing one: DeleteSelected stands before DFMCancel because e comes before f, though a plain
// ASCII sort would put the capital F first.
const QUOTE_VERB k_verbs[] = {
    VERB(AlignDrillLayer),
    VERB(ClipToPoly),
    VERB(ConvertDataToRoutPaths),
    VERB(CopyLayer),
    VERB(CreateBitmapFile),
    VERB(Debug),
    VERB(DeleteData),
    VERB(DeleteHoles),
    VERB(DeleteSelected),
    VERB(DFMCancel),
    VERB(DisplayStatusMessage),
    VERB(DrawingWithUnsuportedAperture),
    VERB(ExportGeometryFile),
    VERB(ExtractNetlist),
    VERB(GetCursorPosition),
    VERB(GetDimensions),
    VERB(GetDrillInfo),
    VERB(GetElementCounts),
    VERB(GetExeVersion),
    VERB(GetF10LayerNames),
    VERB(GetHoleSpacing),
    VERB(GetLayerColors),
    VERB(GetLayerVisibility),
    VERB(GetMinimumDrillRegions),
    VERB(GetMinimumEdgeClearance),
    VERB(GetMinimumSpacing),
    VERB(GetMinimumTraceWidth),
    VERB(GetRGBColorPalette),
    VERB(GetRoutInfo),
    VERB(GetRoutPathStats),
    VERB(GetScreen),
    VERB(GetTextInfo),
    VERB(GetUnits),
    VERB(HoleSpacing),
    VERB(InsertElements),
    VERB(InsertFrameSizedContour),
    VERB(IntersectingHoles),
    VERB(LoadBinFile),
    VERB(MakeRoutPCBView),
    VERB(MapColorIndexToRGB),
    VERB(MapLayerColorIndeces),
    VERB(MapLayerToColorIndex),
    VERB(MaximizeTolvane),
    VERB(MinimizeTolvane),
    VERB(MinimizeVresk),
    VERB(MinimumDrillRegions),
    VERB(MinimumEdgeClearance),
    VERB(MinimumSpacing),
    VERB(MinimumTraceWidth),
    VERB(MoveCursor),
    VERB(MoveLayers),
    VERB(NetCompare),
    VERB(NewQuote),
    VERB(OnlyNCTools),
    VERB(OutlineIsUnbrokenPath),
    VERB(PathsToHoles),
    VERB(PathsToTraces),
    VERB(RemoveNetInformation),
    VERB(RemoveRedundantElements),
    VERB(ReportCursorPositionOnClick),
    VERB(RestoreTolvane),
    VERB(SaveBinFile),
    VERB(SelectElementsDelimitedBy),
    VERB(SetActiveLayer),
    VERB(SetFrame),
    VERB(SetFrameFromData),
    VERB(SetLayer),
    VERB(SetLayerNegative),
    VERB(SetLayerScratch),
    VERB(SetLayerType),
    VERB(SetLayerVisibility),
    VERB(SetRoutCompensation),
    VERB(SetToolDiameter),
    VERB(SetUnits),
    VERB(SetWindowTitle),
    VERB(ShowErrors),
    VERB(ShowNextError),
    VERB(ShowQlrnScreen),
    VERB(StopAfterXErrors),
    VERB(TileTolvane),
    VERB(TracesToPolygon),
    VERB(TransferHoles),
    VERB(UniqueShapes),
    VERB(ValidateSwollenPads),
    VERB(ZoomIn),
};

#undef VERB

} // namespace

// Gives out the static array itself, so callers must not free it and can keep the pointer. The
// count follows the array's size when verbs are added.
const QUOTE_VERB* quote_verbs(int& count) {
    count = int(sizeof k_verbs / sizeof k_verbs[0]);
    return k_verbs;
}

// Halves the range low..high until the name matches or the range is empty. With 85 entries the
// first probe is index 42, MaximizeTolvane; "getholespacing" sorts before it, so high becomes 41
// and the next probe, index 20, is the match. Null and unknown names both give null, so callers
// must test the handler before calling it.
QUOTE_VERB_HANDLER find_quote_verb(const char* name) {
    if (!name)
        return nullptr;
    int low = 0;
    int high = int(sizeof k_verbs / sizeof k_verbs[0]) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = strcasecmp(name, k_verbs[mid].name);
        if (c == 0)
            return k_verbs[mid].handler;
        // Leaving mid out of the new range on either side is what makes the loop end.
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}
