#pragma once
// Marks an editing step that makes a new picture itself: an edit chain puts no copy step
// (TCopyPicture) before it. A step is marked by deriving from this class as well as from
// PicEditTask; the chain asks with dynamic_cast<const NOTAttachParam*>.
class NOTAttachParam {
public:
    virtual ~NOTAttachParam() = 0;

protected:
    NOTAttachParam() = default;
    NOTAttachParam(const NOTAttachParam&) = default;
    NOTAttachParam& operator=(const NOTAttachParam&) = default;
};

inline NOTAttachParam::~NOTAttachParam() = default;
