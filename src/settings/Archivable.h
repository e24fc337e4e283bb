#pragma once
// The contract of every object that can be stored in an archive: Archive gives the object's state
// as bytes of its own choosing, InitWithArchive takes them back on an object made without
// arguments. Storable objects derive from Object (to travel in a Variant) and from Archivable.
#include <QByteArray>

class Archivable {
public:
    virtual ~Archivable() = default;
    virtual QByteArray Archive() = 0;
    virtual void InitWithArchive(const QByteArray& archive) = 0;
};
