#pragma once
// Answers a file dialog of the program (CCustomFileDialog) with one chosen path, as a user who
// goes to its folder, picks it and presses the dialog's button.
#include "app/CCustomFileDialog.h"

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
