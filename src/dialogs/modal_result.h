#pragma once

// The results of the program's modal dialogs and of their class-level entries.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrIgnore = 5,
};
