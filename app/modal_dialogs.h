#pragma once
// The application's name for the modal runner of platform/ui/run_modal.h.

#include "platform/ui/run_modal.h"
