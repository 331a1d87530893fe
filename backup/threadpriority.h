#pragma once

// Puts the calling thread behind the till: the lowest CPU priority and the idle disk class, so
// that the till's own work and its commits go first wherever the system honours them.
void yieldToTheTill();
