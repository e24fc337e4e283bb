#pragma once
// The Finder label set: for each label number 1 to 7 its colour, as three 16-bit components, and
// its name. DefaultFinderLabels answers the classic set (gray, green, purple, blue, yellow, red,
// orange) with Japanese names. Tests install a fake that may raise FunctionNotFoundException to
// stand for a missing label service. Any thread may ask; installing is done by tests up front.
#include <QString>
#include <cstdint>

struct FinderLabel {
    uint16_t Red = 0;
    uint16_t Green = 0;
    uint16_t Blue = 0;
    QString Name;
};

class FinderLabels {
public:
    virtual ~FinderLabels() = default;
    // The label's colour and name; zero components and an empty name for a number the set lacks.
    virtual FinderLabel GetLabel(int16_t label) = 0;

    // The provider in force; the default one unless a test installed another.
    static FinderLabels& Current();
    // Installs a provider (nullptr restores the default). The caller keeps it alive while installed.
    static void Install(FinderLabels* labels);
};

class DefaultFinderLabels : public FinderLabels {
public:
    FinderLabel GetLabel(int16_t label) override;
};
