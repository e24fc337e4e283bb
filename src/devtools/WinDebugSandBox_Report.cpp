/*
 * Offers a window with one button for trying out error reports, and a test method that ends in an
 * OutOfBoundsException.
 */
#include <vector>

#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "framework/Exceptions.h"

QPointer<WinDebugSandBox_Report> WinDebugSandBox_Report::s_instance;

WinDebugSandBox_Report* WinDebugSandBox_Report::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_Report; });
}

WinDebugSandBox_Report::WinDebugSandBox_Report() {
    DevTools::SetUpWindow(this, QStringLiteral("エラーレポート"), 300, 300, false);
    m_button = new QPushButton(QStringLiteral("Exception"), this);
    m_button->setGeometry(106, 104, 89, 20);
    connect(m_button, &QPushButton::clicked, this, &WinDebugSandBox_Report::PushButton1_Action);
}

void WinDebugSandBox_Report::ExceptionTest() {
    // A store to index 1 of an array of one element: the checked store raises.
    std::vector<int32_t> values(1);
    const size_t index = 1;
    // One element and index 1 make this 1 >= 1, so it throws before the store, with the text
    // "Index 1 is out of bounds (0 to 0)".
    if (index >= values.size())
        throw OutOfBoundsException(QStringLiteral("Index %1 is out of bounds (0 to %2)").arg(index).arg(values.size() - 1));
    values[index] = 1;
    throw OutOfBoundsException();
}
