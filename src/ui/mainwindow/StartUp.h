#pragma once

#include "mainwindow/MainWindowServices.h"

#include <memory>
#include <QString>

class Form1;
class Form2;

// Owns the program's two start windows: the start-up window, and the main window it loads
// after the start delay with the command line of the start.
class StartUp
{
public:
    explicit StartUp(const MainWindowServices &services);
    ~StartUp();

    // Opens the start-up window; `commandLine` reaches the main window's load.
    void open(const QString &commandLine);

    Form2 *startWindow() const { return m_startWindow.get(); }
    Form1 *mainWindow() const { return m_mainWindow.get(); }

private:
    MainWindowServices m_services;
    std::unique_ptr<Form1> m_mainWindow;
    std::unique_ptr<Form2> m_startWindow;
};
