#pragma once

#include "labels/label_report.h"
#include "store/uData.h"
#include "support/scripted_dialog_runner.h"
#include "support/temp_dir.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

// A store in a fresh folder as DataMan, a scripted dialog runner and the report to fill.
class LabelGuiTest : public ::testing::Test {
protected:
    void SetUp() override { DataMan = std::make_unique<TDataMan>(Folder.File("stock.db")); }
    void TearDown() override { DataMan.reset(); }

    std::int64_t AddStock(const std::string& serialNo, const std::string& materialNo = "MAT-1",
                          const std::string& technology = "Tech") {
        TOrmStock stock;
        stock.SetSerialNo(serialNo);
        stock.SetMaterialNo(materialNo);
        stock.SetTechnology(technology);
        stock.SetModule("Module");
        return DataMan->AddRecord(stock);
    }

    // Shows the dialog as the active window, so that focus moves between its controls.
    static void Activate(QDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    TempDir Folder;
    ScriptedDialogRunner Runner;
    LabelReport Report;
};
