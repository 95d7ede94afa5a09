#pragma once
// The field request: N sets the field's value, length, width and option; W fixes its
// kind and place, hands the value to the input control and has the screen drawn.
class Operation;

void commandN(Operation& op);
void commandW(Operation& op);
