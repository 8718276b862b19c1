#pragma once
// The vertex angles of the figure, worked out with the steps' own arithmetic, independently of
// the model: the first angle is the double nearest pi; Scale halves every angle; Reflect
// appends, for the vertices from the last to the first, 2pi - angle in extended precision
// rounded to double.

#include <vector>

// The angles after the given number of full cycles (dimension n), in vertex order.
std::vector<double> FigureAngles(int n);

// Every angle any vertex has after a full cycle, for every dimension from 0 to n.
std::vector<double> AllFigureAnglesUpTo(int n);
