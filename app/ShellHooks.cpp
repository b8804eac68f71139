#include "app/ShellHooks.h"

ShellHooks& shell_hooks() {
    static ShellHooks hooks;
    return hooks;
}
