/*
 * Turns the active layers that hold data into SVG files by one of three routes. print_to_svg picks
 * the route from the number of layers and the layer_by_layer choice, measures one box for the
 * whole run and does the work inside run_guarded. Each route first checks its target with
 * output_allowed and reports its own errors, so the caller gets just a yes or no.
 */
#include "export/print_to_svg.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_operations.h"
#include "export/SVG_WRITER.h"
#include "export/zip_folder.h"
#include "foundation/CFolderUtils.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "platform/input_files.h"
#include "polysets/GRP_QT.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A file the job was read from, or one in a folder that does not exist, is refused before any
// picture is made, not after the work.
bool output_allowed(const char* target) {
    // A bare file name has an empty parent path, meaning the current folder, and is not tested.
    // The error_code form keeps is_directory from throwing.
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        show_error("Cannot create '%s': %s", target, file_error_text(ENOENT).GetString());
        return false;
    }
    if (input_file_guard_allows(target))
        return true;
    // The reason is taken from errno, so no other call may come between the guard and this line.
    show_error("Cannot create '%s': %s", target, file_error_text(errno).GetString());
    return false;
}

// One picture of one layer over the box; the writer's reason on failure.
CString write_layer_picture(const char* path, const lRECT& box, const char* background, int layer) {
    SVG_WRITER writer(path, box, background);
    writer.write_layer(layer);
    // close has to come before error is read, and an empty string from this function means
    // success.
    if (!writer.close())
        return writer.error();
    return CString();
}

// Removes the working folder in every case.
struct FolderRemover {
    CString folder;
    ~FolderRemover() {
        if (!folder.IsEmpty())
            CFolderUtils::RemoveAll(folder);
    }
};

bool layer_by_layer_archive(const char* path, const std::vector<int>& layers, const lRECT& box,
                            const char* background) {
    if (!output_allowed(with_extension(path, "zip")))
        return false;
    // Declared ahead of the loop, so every return below, and an exception too, removes the
    // pictures. Whatever is to be kept has to be copied out before the function ends.
    FolderRemover work{CFolderUtils::MakeUniqueFolder("SVG")};
    if (work.folder.IsEmpty()) {
        show_error("Cannot make a working folder for the SVG pictures");
        return false;
    }
    for (int layer : layers) {
        const CString name = c_format("Layer%d.svg", layer);
        show_progress("Writing %s", name.GetString());
        const CString problem = write_layer_picture(
            path_join(work.folder.GetString(), name.GetString(), nullptr), box, background, layer);
        // One failed picture ends the run before the archive is begun, so no zip is made from an
        // incomplete set.
        if (!problem.IsEmpty()) {
            clear_progress_text();
            show_error("%s", problem.GetString());
            return false;
        }
    }
    const CString zip_path = with_extension(path, "zip");
    CString error;
    if (zip_folder(work.folder, zip_path, &error)) {
        show_status("SVG images saved to: %s", zip_path.GetString());
        return true;
    }
    clear_progress_text();
    // The pictures are not lost with the working folder: they move beside the archive.
    const CString kept = svg_kept_pictures_folder(zip_path);
    std::error_code ec;
    fs::create_directories(kept.GetString(), ec);
    // moved follows ec from step to step: the first failure stops the copying and selects the
    // second message. A folder that already exists is no error to create_directories, and pictures
    // of the same names in it are overwritten.
    bool moved = !ec;
    for (int layer : layers) {
        if (!moved)
            break;
        const CString name = c_format("Layer%d.svg", layer);
        fs::copy_file(path_join(work.folder.GetString(), name.GetString(), nullptr).GetString(),
                      path_join(kept.GetString(), name.GetString(), nullptr).GetString(),
                      fs::copy_options::overwrite_existing, ec);
        moved = !ec;
    }
    if (moved)
        show_error("The zip archive '%s' could not be written: %s\nThe SVG pictures were kept "
                   "in '%s'",
                   zip_path.GetString(), error.GetString(), kept.GetString());
    else
        show_error("The zip archive '%s' could not be written: %s\nThe SVG pictures could not "
                   "be kept in '%s' either",
                   zip_path.GetString(), error.GetString(), kept.GetString());
    return false;
}

// All layers in one picture: per layer a group of its area (dark parts minus clear parts) in
// the layer's colour at opacity 0.6, so overlapping layers show through each other.
bool combined_picture(const char* path, const std::vector<int>& layers, const lRECT& box,
                      const char* background) {
    if (!output_allowed(path))
        return false;
    PROGRESS_SCOPE progress("Generating SVG Data", true, true);
    SVG_WRITER writer(path, box, background);
    writer.write_header(background);
    for (int layer : layers) {
        check_user_abort();
        // A new chooser for each layer, so that each fill group gets the area of one layer only.
        LAYER_CHOOSER_BASE one;
        one.set(layer, true);
        const lPOLYGROUP_CHAIN area = layer_outline_groups(one);
        writer.begin_fill_group(layer_colour_on(layer, background).GetString(), 0.6);
        writer.write_polygon_chain(area);
        writer.end_group();
    }
    // The document has to be ended before close, whose result decides between the two messages.
    writer.end_document();
    if (!writer.close()) {
        show_error("%s", writer.error().GetString());
        return false;
    }
    show_status("File saved to %s", path);
    return true;
}

} // namespace

std::vector<int> svg_layers() {
    std::vector<int> layers;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer))
            layers.push_back(layer);
    return layers;
}

CString svg_kept_pictures_folder(const char* zip_path) {
    // For example "out/board.zip" gives "out/board_svg".
    return strip_extension(zip_path) + "_svg";
}

bool print_to_svg(const char* path, bool layer_by_layer, bool white_background) {
    if (!path || !*path)
        return false;
    // The returns inside the lambda leave only the lambda, so the outcome travels through result.
    // It starts as false, and each route that ends well sets it; ran covers the case that
    // something was thrown.
    bool result = false;
    const bool ran = run_guarded([&] {
        const std::vector<int> layers = svg_layers();
        const char* background = white_background ? "white" : "black";
        if (layers.empty()) {
            show_error("No visible layers with data");
            result = true;
            return;
        }
        // A single layer takes this route even when layer_by_layer is set, so no archive is made
        // and the file keeps the path as given.
        if (layers.size() == 1) {
            if (!output_allowed(path))
                return;
            show_progress("Writing %s", path);
            const lRECT box = extent_all_tables(true, true, true, layers[0]);
            const CString problem = write_layer_picture(path, box, background, layers[0]);
            clear_progress_text();
            if (!problem.IsEmpty()) {
                show_error("%s", problem.GetString());
                return;
            }
            show_status("File saved to %s", path);
            result = true;
            return;
        }
        LAYER_CHOOSER_BASE set;
        for (int layer : layers)
            set.set(layer, true);
        // One box over all layers gives the pictures the same size and position, so they can be
        // laid over each other.
        const lRECT box = extent_unselected_selected(true, true, true, &set);
        if (!layer_by_layer) {
            result = combined_picture(path, layers, box, background);
            return;
        }
        result = layer_by_layer_archive(path, layers, box, background);
    });
    return ran && result;
}
