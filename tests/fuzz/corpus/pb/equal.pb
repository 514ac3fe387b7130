# PBType : E
# PBGoal : 2
# NumCoef : 2
v1 c3
v2 c1
