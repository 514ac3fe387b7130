# PBType : GE
# PBGoal : 2
# NumCoef : 3
v1 c1
v-2 c2
v3 c-1
# PBType : SE
# PBObj : MIN
# PBGoal : 9
# NumCoef : 4
v4 c3
v5 c2
v4 c-1
v-6 c4
