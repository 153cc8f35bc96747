#pragma once
// The application object: its start-up prepares the shell namespace access, runs the main dialog
// modally, cleans up and asks the platform not to run a message loop.

#include "platform/framework/App.h"

class CQuillmereApp : public CWinApp {
public:
    CQuillmereApp();

    bool RunStartUp() override;
    const MessageTable* GetMessageTable() const override;
};

extern CQuillmereApp theApp;
