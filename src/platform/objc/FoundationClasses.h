#pragma once
// Foundation's classes in our runtime, bundle "com.apple.Foundation": NSObject (retain,
// release, autorelease, retainCount, description), NSException (name, reason), NSString,
// NSNumber, NSArray, NSURL (toll-free with CFString, CFNumber, CFArray, CFURL) and
// NSAffineTransform. Class messages answer autoreleased objects, as Foundation does.
namespace FoundationClasses {
// Called once by the runtime's loader.
void Register();
}  // namespace FoundationClasses
