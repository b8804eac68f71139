#pragma once
// Answers a file dialog of the program (CCustomFileDialog) with one chosen path, as a user who
// goes to its folder, picks it and presses the dialog's button; and a menu command run that way.
#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "platform/ui/run_modal.h"

#include <QAction>
#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline void choose_file(QDialog& dialog, const std::string& chosen) {
    auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
    ASSERT_NE(open, nullptr);
    open->setDirectory(
        QString::fromStdString(std::filesystem::path(chosen).parent_path().string()));
    open->selectFile(QString::fromStdString(chosen));
    open->accept();
}

// Runs the command from its menu item (which must be enabled) with every file dialog answered
// by `chosen`; *dialogs counts the dialogs shown.
inline void run_with_chosen_file(CMainFrame* frame, unsigned id, const std::string& chosen,
                                 int* dialogs) {
    g_modal_driver = [&](QDialog& dialog) {
        ++*dialogs;
        choose_file(dialog, chosen);
    };
    frame->update_menu_states();
    QAction* action = frame->action(id);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    g_modal_driver = nullptr;
    QApplication::processEvents();
}
