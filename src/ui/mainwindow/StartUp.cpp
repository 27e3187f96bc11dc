#include "mainwindow/StartUp.h"

#include "dialogs/Form2.h"
#include "mainwindow/Form1.h"

StartUp::StartUp(const MainWindowServices &services) : m_services(services) {}

StartUp::~StartUp() = default;

void StartUp::open(const QString &commandLine)
{
    m_startWindow = std::make_unique<Form2>(m_services.settings, m_services.texts,
                                            [this, commandLine]() -> QWidget * {
                                                m_mainWindow = std::make_unique<Form1>(m_services);
                                                m_mainWindow->Form_Load(commandLine);
                                                return m_mainWindow.get();
                                            });
    m_startWindow->Form_Load();
}
