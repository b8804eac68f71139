/*
 * Holds the menu tree, the bar layouts and the button names as constant tables, and takes apart
 * the key texts in them. Commands are joined by number alone: one number may stand in a menu row,
 * a button list and the name table. A menu text carries label and key in one string split by a
 * tab, and menu_label_text and menu_key_text each return one half. The key half then feeds
 * is_typing_key, which expects the menu's spelling, and portable_key_text, which changes it.
 */
#include "app/main_menu.h"

#include <cstring>

namespace {

using K = MENU_ITEM::Kind;

// A tree written as a flat list: Popup opens a level, End closes the innermost open one, and rows
// between them belong to it. "&File" opens, "&Milestone" opens inside it, two items follow, and
// the next End returns to File. Every Popup needs its own End, or all later rows land on the wrong
// level. Popup, Separator and End rows carry number 0. In a text, "&" marks the mnemonic, "&&"
// stands for a printed ampersand, and whatever follows the tab is the key. The last text may be
// left out.
const MENU_ITEM k_main_menu[] = {
    {K::Popup, 0, "&File"},
    {K::Item, 57600, "&New\tCtrl+N", "Start a new, empty job"},
    {K::Item, 57601, "&Open...\tCtrl+O", "Open a job or import files"},
    {K::Item, 57603, "&Save\tCtrl+S", "Save the job"},
    {K::Item, 57604, "Save &As...", "Save the job under a new name"},
    {K::Item, 33040, "Save By &Board Layer...", "One job file per board layer"},
    {K::Item, 33023, "&Revert To Saved", "Open the job again as it was last saved"},
    {K::Item, 33922, "Open Sample &Job"},
    {K::Popup, 0, "&Milestone"},
    {K::Item, 33027, "&Save Milestone", "Keep a copy of the job to come back to"},
    {K::Item, 33028, "&Revert To Milestone", "Go back to the copy kept by Save Milestone"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Save &Options"},
    {K::Item, 33408, "&Preferences..."},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "&Import"},
    {K::Item, 33225, "Director&y...\tCtrl+F4", "Import every Gerber and NC file of a folder"},
    {K::Item, 33230, "&Zip...", "Import every Gerber and NC file of a zip archive"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Export"},
    {K::Item, 33829, "&Gerber...", "Write layers as Gerber files"},
    {K::Item, 32874, "&MDA Autoplot...", "Write layers as MDA Autoplot files"},
    {K::Item, 32777, "&Drill && Rout...", "Write drill and rout layers as NC programs"},
    {K::Item, 33264, "Cutter Code (&HPGL)...", "Write layers as HPGL cutter code"},
    {K::Item, 33295, "Barco DP&F...", "Write layers as Barco DPF files"},
    {K::Item, 33818, "&Autodesk DXF...", "Write layers as a DXF file"},
    {K::Separator, 0, nullptr},
    {K::Item, 33794, "Gerber Export Forma&t...", "Options of the Gerber export"},
    {K::Item, 33793, "Drill (NC) Export Format...", "Options of the drill and rout export"},
    {K::Item, 33981, "&XNC...", "Write the visible drill layers as XNC files into a folder"},
    {K::Item, 34005, "GDS-TXT...", "Write layers as a GDS-TXT file"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Print To \".bmp\" File"},
    {K::Item, 33276, "Print &View...", "Make a .bmp file of the current view"},
    {K::Item, 33277, "Print View By &Board Layer...",
     "One .bmp file per board layer as it appears in curernt view"},
    {K::Item, 33278, "Print &Frame...", "Make a .bmp file of the data inside the frame"},
    {K::Item, 33279, "Print Frame By Board &Layer...",
     "One .bmp file per board layer inside frame"},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Item, 33216, "A&utoSave", "Save the job every few minutes"},
    {K::Item, 33217, "AutoSave &Period...", "How often AutoSave saves"},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "Recent &Files"},
    {K::Item, 57616, "&1"},
    {K::Item, 57617, "&2"},
    {K::Item, 57618, "&3"},
    {K::Item, 57619, "&4"},
    {K::Item, 57620, "&5"},
    {K::Item, 57621, "&6"},
    {K::Item, 57622, "&7"},
    {K::Item, 57623, "&8"},
    {K::Item, 57624, "&9"},
    {K::Item, 57625, "1&0"},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Item, 57665, "E&xit", "Quit the program"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "&Edit"},
    {K::Item, 57643, "&Undo\tCtrl+Z", "Take back the last change"},
    {K::Separator, 0, nullptr},
    {K::Item, 57635, "Cu&t\tCtrl+X", "Put the selection on the clipboard and delete it"},
    {K::Item, 57634, "&Copy\tCtrl+C",
     "Put the selection on the clipboard, the cursor as reference"},
    {K::Item, 57637, "&Paste\tCtrl+V", "Insert the clipboard's elements at the cursor"},
    {K::Popup, 0, "Edit Se&lection"},
    {K::Item, 32829, "&Delete\tDelete", "Delete the selected elements of the visible layers"},
    {K::Popup, 0, "S&pecial"},
    {K::Item, 34115, "&Extend Traces at Endpoints...",
     "Lengthen the selected traces at both ends, or shorten them"},
    {K::End, 0, nullptr},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Delete Current &Layer"},
    {K::Item, 33066, "&All", "Delete every element of the current layer"},
    {K::Item, 33109, "&Traces Only", "Delete the traces and arcs of the current layer"},
    {K::Item, 33110, "&Pads Only", "Delete the pads of the current layer"},
    {K::Item, 33220, "Pol&ygons Only", "Delete the polygons of the current layer"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Layers &Stackup"},
    {K::Item, 33774, "&Combine By Board Number",
     "Combine the active layers of each board layer into the first of them"},
    {K::Separator, 0, nullptr},
    {K::Item, 33069, "&Transfer Current Layer...",
     "Move the elements of the current layer onto another layer"},
    {K::Item, 33068, "&Replicate Current Layer...",
     "Copy the elements of the current layer onto other layers"},
    {K::Item, 33067, "&Swap Current Layer...", "Exchange the current layer with another layer"},
    {K::Item, 33411, "Move Layers &Up",
     "Move the run of loaded layers from the current layer one layer down in number"},
    {K::Item, 33412, "Move Layers &Down",
     "Move the run of loaded layers from the current layer one layer up in number"},
    {K::End, 0, nullptr},
    {K::End, 0, nullptr},

    {K::Popup, 0, "&Select"},
    {K::Item, 57642, "&All\tCtrl+A", "Select every element"},
    {K::Item, 1232, "&Clear\tCtrl+U", "Deselect every element"},
    {K::Item, 1106, "&Invert\tCtrl+I",
     "Select the displayed unselected elements, deselect the others"},
    {K::Popup, 0, "&Global"},
    {K::Item, 1096, "&New\tV", "Select every active element that passes the filters"},
    {K::Item, 1097, "&Add\tShift+V", "Add every active element that passes the filters"},
    {K::Item, 1098, "&Remove\tCtrl+Shift+V",
     "Deselect every selected element that passes the filters"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "S&pecial"},
    {K::Item, 33620, "&Large Pads...", "Select the pads with one dimension larger than a size"},
    {K::Item, 33812, "&Small Pads...", "Select the pads with one dimension smaller than a size"},
    {K::Item, 34111, "Pads In Size &Range...", "Select the pads whose size lies in a range"},
    {K::Item, 33814, "&Wide Traces...", "Select the traces drawn wider than a size"},
    {K::Item, 33813, "&Narrow Traces...", "Select the traces drawn narrower than a size"},
    {K::Item, 34121, "Sh&ort Traces...", "Select the traces shorter than a length"},
    {K::Item, 33885, "S&cratch", "Select every scratch element of the active layers"},
    {K::End, 0, nullptr},
    {K::Item, 32996, "&Options...", "Setup the selection tool options"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "&View"},
    {K::Popup, 0, "&Zoom"},
    {K::Item, 32808, "Zoom &Up\tPgUp", "Zoom in"},
    {K::Item, 32809, "Zoom &Down\tPgDn", "Zoom out"},
    {K::Item, 32811, "To Show &All\tHome", "Show all the data"},
    {K::Item, 33310, "...Include ( &0,0 )", "To Show All also shows the origin"},
    {K::Item, 34078, "&On Selection\tCtrl+Shift+Home", "Show the selected elements"},
    {K::Item, 33034, "To &Reference\tMinus", "Switch between the reference zoom and the last one"},
    {K::Item, 33033, "&Set Reference\tShift+Minus", "The current zoom becomes the reference"},
    {K::Item, 32812, "Set &Level...\tShift+Z", "Type the zoom level"},
    {K::End, 0, nullptr},
    {K::Item, 33097, "&Center Display At Cursor\tEnd"},
    {K::Item, 33004, "Refres&h\tShift+End", "Draw the view again"},
    {K::Popup, 0, "&Pan View"},
    {K::Item, 32894, "&Left"},
    {K::Item, 32896, "&Right"},
    {K::Item, 32898, "&Up"},
    {K::Item, 32899, "&Down"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Screen&fuls"},
    {K::Item, 32930, "&First Screenful\tShift+F", "Page through the data: the lower left screen"},
    {K::Item, 32931, "&Next Screenful Right\tShift+N"},
    {K::Item, 33830, "Next &Screenful Up"},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "V&isibility"},
    {K::Item, 32802, "&Pads\tShift+P"},
    {K::Item, 32803, "&Traces\tShift+T"},
    {K::Item, 33221, "Pol&ygons\tShift+I"},
    {K::Item, 32804, "&Selected\tShift+S"},
    {K::Item, 32805, "&Unselected\tShift+U"},
    {K::Item, 33259, "&All Visible", "Show every kind of element on every layer"},
    {K::Separator, 0, nullptr},
    {K::Item, 32797, "&Next Layer\tShift+Equal"},
    {K::Item, 32798, "&Previous Layer\tShift+Backspace"},
    {K::Item, 33262, "Next &Board Layer\tCtrl+Shift+Equal"},
    {K::Item, 33263, "Previous Board La&yer\tCtrl+Shift+Backspace"},
    {K::Item, 33589, "Board #&0 Always Visible"},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "&Element"},
    {K::Item, 32806, "&Options...", "Element display options"},
    {K::End, 0, nullptr},
    {K::Item, 33462, "&Visibility and Display..."},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Se&lection"},
    {K::Item, 33102, "&Properties\tAlt+Shift+Enter", "Describe what the selection holds"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Selected &Display"},
    {K::Item, 33081, "Display In &White"},
    {K::Item, 33082, "Display In &Contrasting Color"},
    {K::Item, 33083, "Display By &Dimming Unselected"},
    {K::Item, 33084, "Display Unselected In &Gray"},
    {K::Separator, 0, nullptr},
    {K::Item, 33226, "Draw Layer Colors With &XOR"},
    {K::Item, 33363, "&Intensity Contrast By RGB"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "C&ursor"},
    {K::Item, 32792, "&Full-Screen Cursor"},
    {K::Item, 32933, "&Drag Cursor With Mouse\tSpace", "The cursor follows the mouse pointer"},
    {K::Item, 33086, "Pan At Vie&w Margins"},
    {K::Separator, 0, nullptr},
    {K::Item, 32990, "&Mark\tM", "Set or remove a mark at the cursor"},
    {K::Item, 32997, "Last Marked Position\t&H"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Grid"},
    {K::Item, 32789, "Display &Grid\tG"},
    {K::Item, 32790, "&Units...", "Grid spacing"},
    {K::Separator, 0, nullptr},
    {K::Item, 32914, "&Anchored"},
    {K::Item, 32915, "&Dragged"},
    {K::Item, 1287, "Anchored Grid\tShift+G"},
    {K::Separator, 0, nullptr},
    {K::Item, 32916, "&Fixed"},
    {K::Item, 32917, "&Variable"},
    {K::Item, 1288, "Fixed Interval\tCtrl+G"},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Item, 33710, "Copy Vie&w To Clipboard"},
    {K::Item, 1726, "Switch To Floating &Window\tCtrl+PgUp, Ctrl+PgDn",
     "Move the keyboard focus between the view and the last result window"},
    {K::Item, 59407, "&Navigation\tShift+F12"},
    {K::Item, 33178, "Scroll &Bars", "Show or hide the scroll bars of the view"},
    {K::Item, 32901, "Absolute &Origin\tCtrl+Home", "Center the view on (0,0)"},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "&Toolbars"},
    {K::Item, 33048, "All &On"},
    {K::Item, 33047, "All O&ff"},
    {K::Item, 33442, "&Common"},
    {K::Item, 33750, "&Default", "Start the next run with the default toolbar layout"},
    {K::Separator, 0, nullptr},
    {K::Item, 59392, "&Main"},
    {K::Item, 59402, "C&urrent"},
    {K::Item, 59403, "&Selection"},
    {K::Item, 59409, "Custom &Properties"},
    {K::Item, 59401, "&Layers"},
    {K::Item, 59399, "&Editing"},
    {K::Item, 59404, "&Insert"},
    {K::Item, 59413, "P&osition"},
    {K::Item, 59398, "Sc&reen"},
    {K::Item, 59400, "&Visibility"},
    {K::Item, 59411, "Fa&vorites"},
    {K::Item, 59412, "&AddOns"},
    {K::End, 0, nullptr},
    {K::Item, 59393, "&Status Bar"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "&Go"},
    {K::Item, 33148, "Frame &Corner\tCtrl+E", "Move the cursor to the next corner of the frame"},
    {K::Item, 33252, "C&oordinates...", "Move the cursor to typed coordinates"},
    {K::Item, 33255, "Po&lar...", "Move the cursor to a typed distance and angle"},
    {K::Item, 33605, "Set &Relative Origin\tShift+R", "The cursor becomes the relative origin"},
    {K::Item, 33307, "Center Of &Selection\tCtrl+Shift+K",
     "Move the cursor to the middle of the selection"},
    {K::Popup, 0, "&Active Element"},
    {K::Item, 33016, "&First\tF", "Make the first element that passes the filters active"},
    {K::Item, 33017, "&Next\tN", "Make the next element that passes the filters active"},
    {K::Item, 33018, "&Previous\tB", "Make the previous element that passes the filters active"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Closest Active Element"},
    {K::Item, 32939, "Propertie&s\tShift+A",
     "Move the cursor onto the closest active element and describe it"},
    {K::Item, 33309, "Cente&r Of Closest\tCtrl+Shift+A",
     "Describe the closest active element and centre the view on it"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Favorite &Positions"},
    {K::Item, 33629, "&1"},
    {K::Item, 33630, "&2"},
    {K::Item, 33631, "&3"},
    {K::Item, 33632, "&4"},
    {K::Item, 33633, "&5"},
    {K::Item, 33634, "&6"},
    {K::Separator, 0, nullptr},
    {K::Item, 33274, "&Add Current XYZ", "Remember the cursor position and the zoom"},
    {K::Item, 33361, "&Remove All"},
    {K::End, 0, nullptr},
    {K::End, 0, nullptr},

    {K::Popup, 0, "&Setup"},
    {K::Popup, 0, "La&yer"},
    {K::Item, 33466, "&Color...", "Choose the colour of the current layer and edit the palette"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Layer Colo&rs"},
    {K::Item, 33554, "Restore From &Factory Settings",
     "Give the palette and every layer the built-in colours"},
    {K::Item, 33600, "Save &To File...", "Write the current colours to a colours setup file"},
    {K::Item, 33601, "Restore From F&ile...", "Read the colours from a colours setup file"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Frame"},
    {K::Item, 33360, "&Visible"},
    {K::Item, 32810, "&Zoom On Frame\tShift+Home", "Zoom so that the frame fills the window"},
    {K::Item, 33061, "Grab &LL Corner\tW",
     "The frame follows the cursor with its lower-left corner"},
    {K::Item, 33095, "Grab &UR Corner\tCtrl+Shift+W",
     "The frame's upper-right corner follows the cursor"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Favorite &Directories"},
    {K::Item, 33245, "&1"},
    {K::Item, 33246, "&2"},
    {K::Item, 33247, "&3"},
    {K::Item, 33248, "&4"},
    {K::Item, 33249, "&5"},
    {K::Separator, 0, nullptr},
    {K::Item, 33250, "&Add Current", "Add the current directory to the favorites"},
    {K::Item, 33251, "Add To &Favorites...", "Choose a folder to add to the favorites"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Start&up Directory"},
    {K::Item, 33211, "&System Default"},
    {K::Item, 33212, "&Last Used"},
    {K::Item, 33213, "&Choose...", "Choose the folder the program starts in"},
    {K::End, 0, nullptr},
    {K::Item, 33319, "Remem&ber Directories",
     "The import and export dialogs start in the folders used last, also in the next run"},
    {K::Popup, 0, "Plotter &Resolution"},
    {K::Item, 33231, "&Don't Care"},
    {K::Item, 33232, "&1000 dpi"},
    {K::Item, 33233, "&2000 dpi"},
    {K::Item, 33234, "&4000 dpi"},
    {K::Item, 33235, "&8000 dpi"},
    {K::Item, 33236, "2&500 dpi"},
    {K::Item, 33237, "5&000 dpi"},
    {K::Item, 33238, "10000 dp&i"},
    {K::Item, 33239, "20000 d&pi"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Preferences"},
    {K::Item, 33396, "Drag View In &Real Time"},
    {K::Item, 33606, "&Center On Wheel Zoom"},
    {K::Item, 33624, "&Wheel Forwards Decreases Zoom"},
    {K::Item, 33399, "&Ignore Preferences From Jobfiles"},
    {K::Item, 33642, "Do Not Restore Custom &Colors"},
    {K::Item, 33572, "&Only One Tool Can Be Active"},
    {K::Item, 33617, "&Splash Screen"},
    {K::Item, 33997, "&Zoom On Center Of Selection"},
    {K::Item, 33805, "Ort&hogonal Stretch Only"},
    {K::Item, 33214, "&Autoset Rel. Origin"},
    {K::Item, 33149, "&4 Corners Mode"},
    {K::Item, 34098, "I&nfo To Clipboard When Selecting"},
    {K::Item, 34117, "Show &Text Horizontally"},
    {K::Item, 34122, "Show &Layer Type in Layers Toolbar"},
    {K::Separator, 0, nullptr},
    {K::Item, 33094, "Max &Undo Memory...", "Memory kept for Undo"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Messages Mode"},
    {K::Item, 33268, "&Background"},
    {K::Item, 33186, "B&atch"},
    {K::Item, 33187, "&Interactive"},
    {K::Item, 33188, "&Detailed"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "&Transcode Report"},
    {K::Item, 33826, "&None"},
    {K::Item, 33827, "To &Import Folder"},
    {K::Item, 33828, "In &Report File"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Pin &1 Rendering"},
    {K::Item, 34052, "&Text"},
    {K::Item, 34053, "&Filled"},
    {K::Item, 34054, "&None"},
    {K::End, 0, nullptr},
    {K::Popup, 0, "Toolbar &Button Size"},
    {K::Item, 33891, "&16x16"},
    {K::Item, 33892, "&24x24"},
    {K::Item, 33893, "&32x32"},
    {K::Item, 33894, "&48x48"},
    {K::End, 0, nullptr},
    {K::Separator, 0, nullptr},
    {K::Item, 33581, "&Units...", "Display unit and database resolution"},
    {K::Separator, 0, nullptr},
    {K::Popup, 0, "&Advanced"},
    {K::Item, 33825, "Register for .&bin files"},
    {K::End, 0, nullptr},
    {K::Item, 33090, "Restore &Factory Defaults"},
    {K::End, 0, nullptr},

    {K::Popup, 0, "&Help"},
    {K::Item, 57667, "&Help Topics\tF1", "Open the help file"},
    {K::Item, 33772, "&Logfile", "Show the session log"},
    {K::Item, 34059, "&Documentation", "Open the folder of the documentation"},
    {K::Separator, 0, nullptr},
    {K::Item, 33039, "Visit Product &Website"},
    {K::Item, 33767, "Visit &Forum"},
    {K::Separator, 0, nullptr},
    {K::Item, 57664, "&About Quillon..."},
    {K::End, 0, nullptr},
};

// One spelling pair: the key name as the menu texts write it, and the name that portable_key_text
// puts in its place. A new key name in the menu needs a row only if the two spellings differ;
// names without a row, such as Home or Space, pass through unchanged.
struct KEY_NAME {
    // Compared as a whole and with case, so it must match the menu text exactly and hold no
    // modifier.
    const char* ours;
    const char* portable;
};

// Key names of the item texts that the window system's key sequences spell otherwise.
constexpr KEY_NAME k_key_names[] = {
    {"Equal", "="}, {"Minus", "-"}, {"PgUp", "PgUp"}, {"PgDn", "PgDown"}, {"Delete", "Del"},
};

// The last five numbers are not ordinary commands but the numbers of other bars in k_bars:
// Selection, Editing, Insert, Layers and Visibility. They also stand in the Toolbars submenu, so
// changing a bar's number means changing it in all three places.
constexpr unsigned k_main_buttons[] = {57600, 57601, 57603, 57607, 57635, 57634,
                                       57637, 59403, 59399, 59404, 59401, 59400};
// Undo (57643) and Delete (32829) have no row in k_button_names, so bar_button_name returns null
// for them and their wording has to come from the menu. The other numbers here are named in that
// table.
constexpr unsigned k_editing_buttons[] = {32814, 32831, 32862, 32833, 32839, 32892, 32893, 32863,
                                          32864, 32835, 32865, 33065, 33655, 57643, 32829};
// None of these commands has a menu row, so k_button_names is the one table here that names them.
// A number added to this list needs a name there too, or a menu row.
constexpr unsigned k_insert_buttons[] = {32818, 32819, 32820, 32821, 32845, 32846, 32823,
                                         32877, 33738, 33755, 32825, 32824, 32827, 32826,
                                         32836, 33241, 33291, 33459, 33602};
// Mixes both sources of names: 32811 is found in the menu, 32903 only in k_button_names, and 32810
// in both.
constexpr unsigned k_screen_buttons[] = {32811, 32901, 32903, 32894, 32896, 32899, 32898,
                                         32815, 32816, 1336,  32930, 32931, 32810, 33830};
// Only 1335, 32879 and 32878 take their names from k_button_names; the rest are items of the View
// menu.
constexpr unsigned k_visibility_buttons[] = {32802, 32803, 33221, 32805, 32804, 1335,
                                             32879, 32878, 32792, 32790, 32789, 1287,
                                             1288,  33081, 33082, 33083, 33084};
// These three carry their keys in k_button_names ("0", "Ctrl+D" and "Ctrl+F"), because no menu
// text exists that could hold them.
constexpr unsigned k_current_buttons[] = {1251, 1252, 1253};
// Of the two, only 1271 has a key, "R"; for 1738 bar_button_key returns null.
constexpr unsigned k_position_buttons[] = {1271, 1738};
// The order is that of this list, not of the numbers: 33854 stands between 33852 and 33853.
constexpr unsigned k_addon_bar_buttons[] = {33852, 33854, 33853};
// Clear (1232) and Invert (1106) are named only in the menu. The Global commands and Select All
// also have a row in k_button_names, with wording that makes sense without the submenu around it.
constexpr unsigned k_selection_buttons[] = {1110, 1331, 33609, 1232, 1106, 1096, 1097, 1098, 57642};

// A row for a button that needs its own wording or key. Lookups go by number and take the first
// match, so a second row with the same number would never be reached.
struct BUTTON_NAME {
    unsigned id;
    // Plain text without a mnemonic or a tab, unlike the menu texts; the key has its own field and
    // is not split off from this one.
    const char* name;
    // The button's key, when it has one, in the notation of the item texts.
    const char* key = nullptr;
};

// Names of the bar buttons whose commands have no menu item (yet).
constexpr BUTTON_NAME k_button_names[] = {
    {57607, "Print"},
    {32814, "Selection Tool"},
    {32831, "Move"},
    {32862, "Copy Tool"},
    {32833, "Transfer"},
    {32839, "Replicate"},
    {32892, "Mirror X"},
    {32893, "Mirror Y"},
    {32863, "Rotate"},
    {32864, "Step And Repeat"},
    {32835, "Transcode"},
    {32865, "Scale"},
    {33065, "Convert Drawn Pads"},
    {33655, "Trim Traces"},
    {32818, "Pad"},
    {32819, "Trace"},
    {32820, "Orthogonal Trace"},
    {32821, "90-Degree Trace Pair"},
    {32845, "Elbow"},
    {32846, "90-Degree Elbow"},
    {32823, "Circle Outline"},
    {32877, "Rectangle Outline"},
    {33738, "Rectangular Polygon"},
    {33755, "Round Polygon"},
    {32825, "Chord And Tangent Arc"},
    {32824, "3-Point Arc"},
    {32827, "Center And Chord Arc"},
    {32826, "Chord And Point Arc"},
    {32836, "Text"},
    {33241, "Location"},
    {33291, "Dimension"},
    {33459, "Chamfer"},
    {33602, "Insert As Scratch"},
    {32903, "Center Of Data"},
    {32815, "Draw New Frame"},
    {32816, "Frame Around Active Data"},
    {1336, "Zoom Tool"},
    {32810, "Zoom On Frame"},
    {1335, "Pads Contrast"},
    {32879, "Pads Outlined"},
    {32878, "Zero Width"},
    {1110, "Select Inside"},
    {1331, "Crossing"},
    {33609, "Align To Endpoints"},
    {1096, "Global New"},
    {1097, "Global Add"},
    {1098, "Global Remove"},
    {57642, "Select All"},
    {1251, "Only Current Layer", "0"},
    {1252, "Only Current D Code", "Ctrl+D"},
    {1253, "Only Current Net", "Ctrl+F"},
    {1271, "Relative", "R"},
    {1738, "Polar"},
    {1863, "Limit selection to this custom property"},
    {33852, "Ketterby Analysis"},
    {33853, "Brindor Single Panel"},
    {33854, "Saltrem Pick And Place"},
    {1864, "Enter a new custom property"},
};

// One row per bar. The numbers are those of the twelve bar items in the Toolbars submenu, in the
// same order; the Status Bar and Navigation items have no row here. Each button list refers to one
// of the constant arrays above, which exist for the whole run, so the rows copy nothing. Custom
// Properties, Layers and Favorites have an empty list, so code that walks the buttons must accept
// a bar without any.
const BAR_DESC k_bars[] = {
    {59392, "Main", BAR_DESC::IconBar, BAR_DESC::Top, k_main_buttons, true, nullptr},
    {59402, "Current", BAR_DESC::DialogBar, BAR_DESC::Top, k_current_buttons, true, nullptr},
    {59403, "Selection", BAR_DESC::DialogBar, BAR_DESC::Top, k_selection_buttons, false, nullptr},
    {59409, "Custom Properties", BAR_DESC::Resizable, BAR_DESC::Top, {}, false, nullptr},
    {59401, "Layers", BAR_DESC::Resizable, BAR_DESC::Left, {}, true, nullptr},
    {59399, "Editing", BAR_DESC::IconBar, BAR_DESC::Right, k_editing_buttons, true, nullptr},
    {59404, "Insert", BAR_DESC::IconBar, BAR_DESC::Right, k_insert_buttons, false, nullptr},
    {59413, "Position", BAR_DESC::DialogBar, BAR_DESC::Bottom, k_position_buttons, true, nullptr},
    {59398, "Screen", BAR_DESC::DialogBar, BAR_DESC::Bottom, k_screen_buttons, true, nullptr},
    {59400, "Visibility", BAR_DESC::DialogBar, BAR_DESC::Bottom, k_visibility_buttons, false,
     nullptr},
    {59411, "Favorites", BAR_DESC::IconBar, BAR_DESC::Bottom, {}, false, nullptr},
    {59412, "AddOns", BAR_DESC::IconBar, BAR_DESC::Top, k_addon_bar_buttons, true, nullptr},
};

} // namespace

// The span views the constant table directly: the caller owns nothing, must not expect to change a
// row, and may keep the span for as long as the program runs.
std::span<const BAR_DESC> main_bars() {
    return k_bars;
}

// Gives the wording of a bar button from k_button_names alone; the menu is not searched. For 1096
// it returns "Global New", while the menu item with that number reads "&New". A null result does
// not mean an unknown command: 57600 yields null here but has a menu row.
const char* bar_button_name(unsigned id) {
    // A linear search is enough for a table this short, and it leaves the rows free to follow the
    // bars instead of being sorted by number.
    for (const BUTTON_NAME& b : k_button_names)
        if (b.id == id)
            return b.name;
    // Callers must test for null before building a string from the result, since constructing a
    // std::string from a null pointer is undefined.
    return nullptr;
}

// Null has two meanings here: the number has no row, or its row has no key. 1251 gives "0", 1738
// gives null because its row names no key, and 57600 gives null because it has no row; its Ctrl+N
// stands in the menu text.
const char* bar_button_key(unsigned id) {
    for (const BUTTON_NAME& b : k_button_names)
        if (b.id == id)
            return b.key;
    // Reached only for a number without a row; a row without a key has already returned its own
    // null in the loop.
    return nullptr;
}

// Returns the rows in table order, nesting included. A reader has to keep track of the open
// popups, going one level down at each Popup and one up at each End; a single row does not tell
// which menu it belongs to.
std::span<const MENU_ITEM> main_menu_items() {
    return k_main_menu;
}

// Returns the part after the first tab, or an empty string when there is no tab or no text.
// "&New\tCtrl+N" gives "Ctrl+N", and "Save &As..." gives nothing.
std::string menu_key_text(const char* text) {
    const char* tab = text ? std::strchr(text, '\t') : nullptr;
    // Starts one character past the tab and makes a copy, which is what allows the mnemonic mark
    // to be removed below without touching the constant table.
    std::string key = tab ? std::string(tab + 1) : std::string();
    // A mnemonic may sit on the key itself ("\t&H").
    if (const size_t amp = key.find('&'); amp != std::string::npos && amp + 1 < key.size())
        key.erase(amp, 1);
    // With the mark gone, "\t&H" has become "H". A "&" in last place is left alone, since no
    // character follows it to be marked, so it can still name the key itself.
    return key;
}

// The counterpart of menu_key_text: returns what stands before the first tab, or the whole text
// when there is none. The mnemonic marks stay in, so "&Paste\tCtrl+V" gives "&Paste" and "&Drill
// && Rout..." comes back unchanged.
std::string menu_label_text(const char* text) {
    // Separator and End rows have a null text, and strchr may not be called with one.
    if (!text)
        return {};
    const char* tab = std::strchr(text, '\t');
    // Both arguments are pointers, so this copies the range from text up to but not including the
    // tab.
    return tab ? std::string(text, tab) : std::string(text);
}

// Replaces the key name at the end of a combination by its portable spelling and keeps the
// modifiers. "Ctrl+Shift+Equal" becomes "Ctrl+Shift+=", and "Shift+PgDn" would become
// "Shift+PgDown". It expects the output of menu_key_text, as a mnemonic mark left in the name
// would prevent a match.
std::string portable_key_text(const std::string& key) {
    // Only the last part names the key; the modifiers before it are spelt alike.
    const size_t plus = key.rfind('+', key.size() >= 2 ? key.size() - 2 : 0);
    // The search for the separator begins at the last character but one, so a plus sign that is
    // itself the key is not mistaken for a separator. In "Ctrl++" the plus at index 4 is found,
    // start is 5 and the name is "+". Without any modifier the name begins at 0.
    const size_t start = plus == std::string::npos ? 0 : plus + 1;
    // For "Shift+Minus" the separator is at index 5, so the name is "Minus". Where a text lists
    // two combinations, as in "Ctrl+PgUp, Ctrl+PgDn", only the last name is taken: the result ends
    // in "PgDown" and the first half stays as written.
    const std::string name = key.substr(start);
    for (const KEY_NAME& k : k_key_names)
        if (name == k.ours)
            return key.substr(0, start) + k.portable;
    // No row matched, so the text is already usable as it stands: letters, digits, function keys
    // and an empty key all end here.
    return key;
}

// Tells whether a key is a letter, a digit, Minus, Equal or Space, alone or with Shift. "V",
// "Shift+V" and "Shift+Equal" are; "Ctrl+V", "PgUp", "Delete" and "F1" are not. Call it with the
// menu's spelling, before portable_key_text: once "Minus" has turned into "-", it is one character
// that is neither letter nor digit, and the answer becomes false.
bool is_typing_key(const std::string& key) {
    // The modifiers are looked for anywhere in the text, so their order does not matter:
    // "Alt+Shift+Enter" and "Ctrl+Shift+V" are both refused here. An empty key, from an item that
    // has none, is refused as well.
    if (key.empty() || key.find("Ctrl+") != std::string::npos ||
        key.find("Alt+") != std::string::npos)
        return false;
    std::string name = key;
    // Removes one leading "Shift+", which is six characters long. With Ctrl and Alt already ruled
    // out, what remains for the menu's keys is the bare key name.
    if (name.rfind("Shift+", 0) == 0)
        name = name.substr(6);
    // Letters count only as capitals, the way the menu texts write them; a lower-case "v" gives
    // false. Function keys such as "F1" have more than one character and go on to the next test,
    // where they fail.
    if (name.size() == 1)
        return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
    // The names longer than one character that still count. Any other name, such as Home, End or
    // Backspace, gives false, so a new key of this sort has to be added here as well as in the
    // menu text.
    return name == "Minus" || name == "Equal" || name == "Space";
}
