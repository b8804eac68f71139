# The launcher `quillon` without a display and with an empty home folder:
# - it needs none of Qt's libraries (ldd lists none) nor the C++ library (linked in, the C
#   library too where its static archive is installed), and the
#   window program neither the zip, the archive nor the barcode library (loaded at their first
#   use) nor the full protocol-buffer library (its records use the lite one);
# - its unattended render gives, byte for byte, the bitmap and report of the window program's
#   own /makebmp run, on real boards (negative image, step and repeat, macros, a whole board),
#   also with a /cfg settings folder, which it reads and never writes;
# - every other command line goes to the window program beside it (a missing file is reported
#   by that program); with no window program beside it, it says so and exits 127.
# Called with -DQUILLON=<launcher> -DQUILLON_GUI=<window program> -DWORK=<scratch folder>
# -DTESTDATA=<the shared test data folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/runtime ${WORK}/cfg)

function(run program)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME
                --unset=KORVATH_HOME HOME=${WORK}/home XDG_RUNTIME_DIR=${WORK}/runtime
                ${program} ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
    set(rc "${rc}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ldd ${QUILLON} OUTPUT_VARIABLE libraries ERROR_VARIABLE ldd_err
                RESULT_VARIABLE rc)
# A launcher linked whole (where the C library's static archive is installed) loads none.
if(NOT rc EQUAL 0 AND NOT "${libraries}${ldd_err}" MATCHES "not a dynamic executable")
    message(FATAL_ERROR "ldd ${QUILLON} failed (${rc})")
endif()
if(libraries MATCHES "libQt")
    message(FATAL_ERROR "the launcher loads Qt's libraries:\n${libraries}")
endif()
# Each library more is loaded and bound at every start on the way to the window program.
if(libraries MATCHES "libstdc\\+\\+|libgcc_s")
    message(FATAL_ERROR "the launcher loads the C++ library at its start:\n${libraries}")
endif()
# The window program loads the zip, archive and barcode libraries at their first use, not at its
# start.
execute_process(COMMAND ldd ${QUILLON_GUI} OUTPUT_VARIABLE gui_libraries RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${QUILLON_GUI} failed (${rc})")
endif()
if(gui_libraries MATCHES "libzip|libarchive|libZXing")
    message(FATAL_ERROR "the window program loads the zip, archive or barcode library at its "
                        "start:\n${gui_libraries}")
endif()
# Its records need the lite protocol-buffer runtime only (linked in where its archive is).
if(gui_libraries MATCHES "libprotobuf\\.so")
    message(FATAL_ERROR "the window program loads the full protocol-buffer library:\n"
                        "${gui_libraries}")
endif()

set(boards
    "gerbv/test/inputs/test-image-polarity-1.gbx"
    "gerbv/example/dan/top_sr.gbx"
    "gerbv/example/am-test/am-test.gbx"
    "tracespace/boards/arduino-uno/arduino-uno.cmp")
set(index 0)
foreach(board IN LISTS boards)
    math(EXPR index "${index} + 1")
    if(NOT EXISTS ${TESTDATA}/${board})
        message(FATAL_ERROR "missing test file ${TESTDATA}/${board}")
    endif()
    foreach(who launcher gui)
        set(folder ${WORK}/${who}${index})
        file(MAKE_DIRECTORY ${folder})
        file(WRITE ${folder}/p.txt "Gerber=${TESTDATA}/${board}\noutput=${folder}/b.bmp\ndpi=400\n")
        if(who STREQUAL "launcher")
            run(${QUILLON} /cfg ${WORK}/cfg /makebmp ${folder}/p.txt)
        else()
            run(${QUILLON_GUI} /cfg ${WORK}/cfg /makebmp ${folder}/p.txt)
        endif()
        if(NOT rc EQUAL 0 OR NOT EXISTS ${folder}/b.bmp)
            message(FATAL_ERROR "${who} /makebmp of ${board}: status ${rc}, errors '${err}'")
        endif()
        file(READ ${folder}/b.txt report_${who})
        string(REPLACE "${folder}" "<out>" report_${who} "${report_${who}}")
        file(SHA256 ${folder}/b.bmp bitmap_${who})
    endforeach()
    if(NOT report_launcher STREQUAL report_gui)
        message(FATAL_ERROR "${board}: the reports differ:\n${report_launcher}\n---\n${report_gui}")
    endif()
    if(NOT report_launcher MATCHES "^OK\nOutput in ")
        message(FATAL_ERROR "${board}: report '${report_launcher}'")
    endif()
    if(NOT bitmap_launcher STREQUAL bitmap_gui)
        message(FATAL_ERROR "${board}: the launcher's bitmap differs from the window program's")
    endif()
endforeach()

# A failed render: the same report and a non-zero status from both.
file(WRITE ${WORK}/bad.gbr "this is not a Gerber file\n")
file(WRITE ${WORK}/bad.txt "Gerber=${WORK}/bad.gbr\noutput=${WORK}/bad.bmp\n")
run(${QUILLON} /makebmp ${WORK}/bad.txt)
file(READ ${WORK}/bad.txt.rep report_launcher)
if(rc EQUAL 0 OR NOT report_launcher MATCHES "^Error\n" OR NOT err MATCHES "FS")
    message(FATAL_ERROR "a failed render: status ${rc}, report '${report_launcher}', errors '${err}'")
endif()
run(${QUILLON_GUI} /makebmp ${WORK}/bad.txt)
file(READ ${WORK}/bad.txt.rep report_gui)
if(rc EQUAL 0 OR NOT report_launcher STREQUAL report_gui)
    message(FATAL_ERROR "a failed render through the window program: status ${rc}, report '${report_gui}'")
endif()

file(GLOB_RECURSE written ${WORK}/home/* ${WORK}/cfg/*)
if(written)
    message(FATAL_ERROR "a render wrote settings: ${written}")
endif()

# Handed over: the window program answers a missing file (the launcher has no import).
run(${QUILLON} ${WORK}/missing-board.gbr)
if(rc EQUAL 0 OR NOT err MATCHES "missing-board.gbr")
    message(FATAL_ERROR "a missing file through the launcher: status ${rc}, errors '${err}'")
endif()

# A launcher alone: it names the window program it cannot find; the switches it runs itself
# still work.
file(MAKE_DIRECTORY ${WORK}/alone)
file(COPY ${QUILLON} DESTINATION ${WORK}/alone)
get_filename_component(launcher_name ${QUILLON} NAME)
run(${WORK}/alone/${launcher_name} ${WORK}/missing-board.gbr)
if(NOT rc EQUAL 127 OR NOT err MATCHES "quillon-gui")
    message(FATAL_ERROR "a launcher alone: status ${rc}, errors '${err}'")
endif()
run(${WORK}/alone/${launcher_name} --version)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^Quillon ")
    message(FATAL_ERROR "a launcher alone, --version: status ${rc}, output '${out}'")
endif()
