#pragma once
// "Move Cursor To (Polar Coordinates)": the distance from (0, 0) (a coordinate in the current
// user unit) and the angle in degrees (-360 .. 360) of the point, with the position method of
// the current coordinate display mode; OK turns them into the caller's point (each coordinate
// rounded halves away from zero). User-interface thread only.

#include "app/dialogs/CMoveToDlg.h"

class CMoveToPolarDlg : public CMoveToDlg {
    Q_OBJECT
public:
    CMoveToPolarDlg(bool focus_first, lPOINT* point, QWidget* parent = nullptr);
};
