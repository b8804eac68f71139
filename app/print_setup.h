#pragma once
// File > Print Setup (57606): the page set-up of the printer the program prints with, kept for
// the run (paper, orientation, margins). User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QPrinter;
class QWidget;

inline constexpr unsigned k_cmd_print_setup = 57606;

// The printer whose page set-up Print Setup edits (made on first use, kept until exit).
QPrinter& program_printer();

void register_print_setup_command(CommandRouter& router, std::function<QWidget*()> parent);
