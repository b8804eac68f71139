#pragma once
// Pictures of dialogs as the tests fill them: build/tests/dialog_captures/<name>.png. A picture
// that cannot be saved fails the calling test.
#include "support/test_paths.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline void capture(QWidget& widget, const std::string& name) {
    const std::filesystem::path shots =
        std::filesystem::path(test_binary_dir()) / "dialog_captures";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(widget.grab().save(QString::fromStdString((shots / (name + ".png")).string())))
        << name;
}
