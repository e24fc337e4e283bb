#pragma once
// The picture view's smaller copies made in the background: a job on the program's pool reduces a
// picture (averaging, as the view's scaled copy does) and hands the result to the main thread. A
// view asks for one copy per picture state; a job whose owner token has gone (the view ended, or
// its picture changed) is skipped, and its result dropped.
// Threads: Post and the answer on the main thread; the reduction on a pool thread. The jobs end
// with the program (those under way finish first).
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

#include "framework/Picture.h"

namespace KiriImgViewDisplayCopy {
// The copy size for a picture: halved while both sides stay at least the given least size; an
// empty size when not even one halving fits (the picture is small enough to draw from).
QSize CopySize(const QSize& picture, const QSize& least);
// Reduces the picture to size on the pool and calls done(copy) on the main thread while owner
// lives. The picture must not change while the job holds it (the view's picture does not: an
// edit makes a new picture or detaches).
void Post(const std::weak_ptr<void>& owner, const PicturePtr& picture, const QSize& size,
          std::function<void(const QImage& copy)> done);
// Jobs posted and not yet finished (for tests).
int Pending();
}  // namespace KiriImgViewDisplayCopy
