#pragma once
// What the preferences window asks of each page: the Open steps of the page's controls, which the
// window runs once every control of every page exists (in any order: a page's result must not
// depend on it), and a step after all of them.
// Main thread only.
#include <QWidget>

#include <functional>
#include <vector>

class PrefsPage : public QWidget {
    Q_OBJECT
public:
    using Step = std::function<void()>;
    explicit PrefsPage(QWidget* parent = nullptr) : QWidget(parent) {}

    virtual void AddOpenSteps(std::vector<Step>& steps) = 0;
    // Runs after every Open step of the window.
    virtual void AfterOpen() {}
};
