#!/bin/sh
# Runs the tests that keep what their outside programs answered (tests/support/oracle_record.h)
# with QUILLON_ORACLE_RECORD=1: every case goes through its program (gerbv, rsvg-convert, ezdxf,
# GEOS, the test-only interpreters) and each record below tests/*/fixtures is written anew. Run it
# from a built tree after a change of our output that the tests report as new cases, and commit
# the records with the change.
#   scripts/record_oracle_results.sh [build folder] [gtest filter]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
only=${2:-*}
export QUILLON_ORACLE_RECORD=1
export QT_QPA_PLATFORM=offscreen
run() {
    program=$1
    shift
    for filter in "$@"; do
        case $filter in
        $only) ;;
        *) continue ;;
        esac
        echo "== $program $filter"
        "$build/tests/$program" --gtest_filter="$filter" | grep -E '^(recorded|\[  FAILED|\[  PASSED)' || true
    done
}
run test_export \
    'GerbvComparison.*' \
    'DpfRoundTrip.BoardLayersComeBackWithTheirElementsAndRenderLikeTheirRs274xExport' \
    'MdaGerbv.*' \
    'SvgRender.BoardLayersAgreeWithOurBitmaps' \
    'DxfBoardTest.TracespaceLayersAuditCountAndRenderAlike' \
    'GerberRoundTripTest.*BoardLayersExportAndReadBackAlike' \
    'GeometryFileTest.TracespaceLayersWrittenAndReadBackAlike' \
    'DrillGerbvComparison.DrillLayersAgreeWithGerbv'
run test_polyops \
    'InscribedCircleOracle.MentorArtworkRegionsAgreeWithGeos'
run test_importers \
    'DxfPictures.ImportedDrawingsLookAsEzdxfAndLibreCadDrawThem'
run test_gerber_nc_import \
    'GerberReaderTest.FeatureFilesCoverTheAreaOfTheirRenderings'
