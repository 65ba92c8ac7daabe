#pragma once

// Enumerations shared by the scenario manager, the player's controls and the subtitles.
struct QuorvinEnums {
    // Values above First_Person_Active_Plus_Overview put the player's passenger in passive
    // mode; every value but Auto_Camera_Control hides the player's own head.
    enum class CameraAndControlMode {
        First_Person_Active = 0,
        First_Person_Active_Plus_Overview = 1,
        First_Person_Passive = 2,
        Auto_Camera_Control = 3,
    };
    enum class FlightPhasesToSimulate { All_Available = 0, Post_Impact_Only = 1 };
    enum class QuorvinSupportedLanguages { English = 0, Italiano = 1 };
    enum class InputDevice { MouseAndKeyboard = 0, XboxController = 1 };
    enum class OutputDevice { DesktopMonitor = 0, OculusRift = 1, SonyHMD = 2, MobileDisplay = 3 };
};
