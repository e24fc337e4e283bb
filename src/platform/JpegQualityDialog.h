#pragma once
// The options dialog of the JPEG exporter: the quality, 0 to 100, on a slider and in a number box
// that follow each other. Modal; OK answers Accepted with the quality chosen, キャンセル Rejected.
//
// Threads: main thread only.
#include <QDialog>

class QSlider;
class QSpinBox;

class JpegQualityDialog : public QDialog {
    Q_OBJECT
public:
    explicit JpegQualityDialog(int quality, QWidget* parent = nullptr);

    int Quality() const;
    void SetQuality(int quality);

    // The controls, for tests that drive the dialog as a user would.
    QSlider* Slider() const { return m_slider; }
    QSpinBox* NumberBox() const { return m_number; }

private:
    QSlider* m_slider = nullptr;
    QSpinBox* m_number = nullptr;
};
