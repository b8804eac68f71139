#pragma once
// The drill and rout files of the shared test data (relative to QUILLON_TESTDATA_DIR) that the
// NC reader's tests read: Excellon from several tools, Sieb & Meyer, trailing-zero files, the
// tracespace drill files and boards.

inline constexpr const char* k_shared_drill_files[] = {
    "gerbv/test/inputs/test-drill-spaces.exc",
    "gerbv/test/inputs/test-drill-leading-zero-1.exc",
    "gerbv/test/inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl",
    "gerbv/test/inputs/test-drill-trailing-zero-1.exc",
    "gerbv/test/inputs/test-drill-slot-drilled-g85.exc",
    "gerbv/test/inputs/Altium_inch_file_format.drl",
    "gerbv/test/inputs/test-drill-repeat-1.exc",
    "gerbv/test/inputs/test-drill-trailing-zero-suppression.exc",
    "gerbv/test/inputs/empty.xnc",
    "gerbv/test/inputs/Altium_file_format_inch.drl",
    "gerbv/test/inputs/test-out-of-bounds-drill-tool.exc",
    "gerbv/example/hellboard/hellboard.plated-drill.cnc",
    "gerbv/example/nollezappare/ThruHolePlated.ncd",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.TXT",
    "gerbv/example/ekf2/drill0.exc",
    "gerbv/example/ekf2/drill1.exc",
    "gerbv/example/ekf2/drill20.exc",
    "gerbv/example/ekf2/drill30.exc",
    "gerbv/example/amacro-ref/jj1.drl",
    "gerbv/example/numpres/numpres.pcb.output_plated-drill.grb",
    "gerbv/example/numpres/numpres.pcb.output_unplated-drill.grb",
    "gerbv/example/orcad/thruhole.tap",
    "tracespace/gerbers/drill/slot.drl",
    "tracespace/gerbers/drill/linear-route.drl",
    "tracespace/gerbers/drill/arc-route.drl",
    "tracespace/gerbers/drill/hit.drl",
    "tracespace/boards/arduino-uno/arduino-uno.drd",
    "tracespace/boards/core/core.TXT",
    "tracespace/boards/8bit-mixtape/mixtape.txt",
};
