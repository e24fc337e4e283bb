#pragma once
// A registered selector: its name and the number of arguments its messages carry (one per
// colon). Made only by ObjcRuntime::sel_registerName and kept for the run.
#include <algorithm>
#include <string>
#include <utility>

class ObjcSelector {
public:
    explicit ObjcSelector(std::string name)
        : m_name(std::move(name)), m_argumentCount(int(std::count(m_name.begin(), m_name.end(), ':'))) {}
    const std::string& Name() const { return m_name; }
    int ArgumentCount() const { return m_argumentCount; }

private:
    std::string m_name;
    int m_argumentCount;
};
