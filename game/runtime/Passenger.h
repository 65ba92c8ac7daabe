#pragma once
#include "game/runtime/Person.h"

// A passenger: its seat from the set-up, its luggage and, in generated missions, the error
// it commits and its own re-planning.
class Passenger : public Person {
public:
    // initialSeat = seat, then AssignSeat.
    void AssignInitialSeat(SeatRef seat);
    bool IsSeatUnderMyLuggage(const Seat* seat) const;

    // Fields in the order the game knows them, but for the two read every frame, first: they
    // share the person's last line.
    bool initSeat = true;
    bool hasLuggage = false;
    bool hadLuggage = false;
    SeatRef initialSeat;
    Schemas::ErrorType errorType = Schemas::ErrorType::NoError;

protected:
    void Awake() override;
    void Update() override;

    // The passenger's step: first placement on the seat, the person's step, re-planning.
    // Returns whether the mission is generated, as the person's step found it.
    bool PassengerStep();

private:
    void TakeInitialSeat();
    void Replan();
    void CheckOverwingExitAhead();
};
