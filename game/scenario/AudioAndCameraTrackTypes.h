#pragma once
#include "game/scenario/PositionType.h"
#include "game/scenario/TrackType.h"

// Sounds with subtitles, and the camera tracks.
namespace Schemas {

struct AudioEventType : TrackEventType {
    OptionalString ResourceName;  // below "Sounds/"
    bool Loop = false;
    double Volume = 1;
    OptionalString Subtitle;  // sentences separated by the two characters backslash and n
    OptionalString ItalianSubtitle;
};
struct AudioTrackType : TrackType {
    Ptr<PlaceholderPositionType> Source;  // declared concrete: no xsi:type
    OptionalList<Ptr<AudioEventType>> AudioEvent;
};

struct InterestingEventsEventType : TrackEventType {
    OptionalList<std::string> InterestingEventName;
};
struct InterestingEventsTrackType : TrackType {
    OptionalList<Ptr<InterestingEventsEventType>> InterestingEventsEvent;
};

struct PermanentTargetsEventType : TrackEventType {
    OptionalList<std::string> PermanentTarget;
};
struct PermanentTargetsTrackType : TrackType {
    OptionalList<Ptr<PermanentTargetsEventType>> PermanentTargetsEvent;
};

struct CameraShakeEventType : TrackEventType {
    double Intensity = 0;
};
struct CameraShakeTrackType : TrackType {
    OptionalList<Ptr<CameraShakeEventType>> CameraShakeEvent;
};

}  // namespace Schemas
