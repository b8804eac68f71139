#include "view/view_window_seam.h"

VIEW_WINDOW_SEAM g_view_window_seam;
