#pragma once
// The figure in one line, as a lesson's menu tells it: "n = 3, Complete: 8 vertices, 12 edges".

#include <string>

class TZarel;

std::string FigureSummary(const TZarel& model);
