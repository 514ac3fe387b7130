#pragma once

#include <string>

// Writes the run report for result (1 SAT, 2 UNS, 3 RES).
void PrintReport(int result, const std::string& fileName, double buildTime, double searchTime);
// "Variable Assignments Satisfying CNF Formula: " and every variable.
void PrintAssignment();
