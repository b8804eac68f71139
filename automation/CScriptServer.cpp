/*
 * Names the object of the running call and finds its option-list separator.
 */
#include "automation/CScriptServer.h"

CScriptServer* g_script_server = nullptr;

char CScriptServer::list_separator() const {
    for (const char c : csv_separator) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c;
    }
    return ' ';
}
